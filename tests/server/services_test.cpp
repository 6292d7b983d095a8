// Configuration, time, file storage, short links, analytics intake, house adverts and health.
#include <gtest/gtest.h>

#include <filesystem>

#include "server_fixture.h"
#include "wire.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Each test runs once per store kind. GoogleTest builds a new fixture for every run, so each
// starts with its own server and a new store.
class ServicesTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  ServicesTest() : server(GetParam()) {}
  // The check sits here because ASSERT macros cannot be used in a constructor, and a fatal failure
  // in SetUp skips the test body.
  void SetUp() override { ASSERT_TRUE(server.Ok()); }
  TestServer server;
};

TEST_P(ServicesTest, ConfigurationHasDefaultsAndOnlyOperatorsChangeIt) {
  // Values are strings even where they look like numbers, so they are compared with "10" and not
  // 10.
  json entries = Json(server.Call("GET", "/v1/config"))["entries"];
  EXPECT_EQ(entries["clue_price"], "10");
  EXPECT_EQ(entries["coins_per_invite"], "150");
  EXPECT_EQ(entries["bundle_version"], "1");
  // Fixes the size of the default set: adding or removing a default means changing this number
  // too.
  EXPECT_EQ(entries.size(), 22u);

  Player player = server.SignUp();
  // The player's token is genuine, yet the answer is 401 just as for a caller without one, because
  // only the operator key counts here.
  EXPECT_EQ(server.Call("PATCH", "/v1/config", R"({"entries":{"clue_price":"12"}})", player.token).status, 401);
  // PATCH merges into the existing entries, and a null removes its key.
  auto patched = server.Admin("PATCH", "/v1/config", R"({"entries":{"clue_price":"12","start_coins":null}})");
  EXPECT_EQ(patched.status, 200);
  EXPECT_EQ(Json(patched)["entries"]["clue_price"], "12");
  EXPECT_FALSE(Json(patched)["entries"].contains("start_coins"));
  // The number 12 without quotes is refused, since entries have to be strings.
  EXPECT_EQ(server.Admin("PUT", "/v1/config", R"({"entries":{"clue_price":12}})").status, 400);
  // PUT replaces the whole set. The exact comparison below also shows that the defaults do not
  // come back once they have been replaced.
  EXPECT_EQ(server.Admin("PUT", "/v1/config", R"({"entries":{"only":"one"}})").status, 200);
  EXPECT_EQ(Json(server.Call("GET", "/v1/config")), json::parse(R"({"entries":{"only":"one"}})"));
}

TEST_P(ServicesTest, TimeHealthAndUnknownPaths) {
  auto time = server.Call("GET", "/app/api/time");
  EXPECT_EQ(time.status, 200);
  // The body is a bare run of digits, with no JSON around it and no line break.
  EXPECT_EQ(time.body.find_first_not_of("0123456789"), std::string::npos) << time.body;
  // Both sides are in milliseconds, so the tolerance is one minute.
  EXPECT_NEAR(std::stod(time.body), static_cast<double>(NowMillis()), 60000);
  EXPECT_EQ(Json(server.Call("GET", "/healthz")), json::parse(R"({"status":"ok"})"));
  EXPECT_EQ(server.Call("GET", "/nothing/here").status, 404);
  // A known path with the wrong method gives 405, unlike the 404 for an unknown path.
  EXPECT_EQ(server.Call("POST", "/app/api/time").status, 405);
}

TEST_P(ServicesTest, StorageServesObjectsWithEtags) {
  // The encoded %2F keeps the slash inside the object's name, so the name stays a single path
  // segment. The reply to the upload shows it decoded.
  std::string target = "/v0/b/lexicarta/o/AssetBundles%2Fnetworklevels1_android";
  std::string upload = "/v0/b/lexicarta/o?name=AssetBundles%2Fnetworklevels1_android";
  // The explicit length is needed because of the zero byte, where a plain C string would end: 6 +
  // 1 + 5 = 12 bytes. It shows that content is treated as binary.
  std::string bytes("bundle\0bytes", 12);
  Player player = server.SignUp();
  EXPECT_EQ(server.Call("POST", upload, bytes, player.token).status, 401);
  auto stored = server.Admin("POST", upload, bytes);
  ASSERT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(Json(stored)["name"], "AssetBundles/networklevels1_android");

  auto media = server.Call("GET", target + "?alt=media");
  EXPECT_EQ(media.status, 200);
  EXPECT_EQ(media.body, bytes);
  std::string etag = media.headers["etag"];
  ASSERT_FALSE(etag.empty());
  // TestServer::Call can add only the authorization header, so a separate client sends
  // If-None-Match.
  HttpClient client("127.0.0.1", server.Port());
  EXPECT_EQ(client.Send("GET", target + "?alt=media", "", {{"If-None-Match", etag}}).status, 304);
  EXPECT_EQ(client.Send("GET", target + "?alt=media", "", {{"If-None-Match", "\"old\""}}).status, 200);
  // Without `alt=media` the same address returns the object's metadata, where the size is a
  // string.
  EXPECT_EQ(Json(server.Call("GET", target))["size"], "12");
  EXPECT_EQ(server.Call("GET", "/v0/b/otherbucket/o/AssetBundles%2Fnetworklevels1_android?alt=media").status, 404);
  EXPECT_EQ(server.Call("DELETE", target, "", player.token).status, 401);
  EXPECT_EQ(server.Admin("DELETE", target).status, 204);
  EXPECT_EQ(server.Call("GET", target + "?alt=media").status, 404);
}

TEST_P(ServicesTest, LargeUploadsArriveWholeAndOnlyOperatorsMaySendThem) {
  std::string bytes;
  // Grows to just over 3 MiB, at least 3145745 bytes. The lines differ from one another, so a
  // lost, repeated or swapped piece would change the content.
  for (int i = 0; bytes.size() < 3 * 1024 * 1024 + 17; ++i) bytes += std::to_string(i * 7919) + "\n";
  std::string upload = "/v0/b/lexicarta/o?name=AssetBundles%2Fbig";
  auto stored = server.Admin("POST", upload, bytes);
  ASSERT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(Json(stored)["size"], std::to_string(bytes.size()));
  auto media = server.Call("GET", "/v0/b/lexicarta/o/AssetBundles%2Fbig?alt=media");
  // Comparing to a bool keeps GoogleTest from printing megabytes when the contents differ.
  EXPECT_EQ(media.body == bytes, true) << "the object comes back byte for byte";
  // The header carries the tag in double quotes, the JSON without them.
  EXPECT_EQ(media.headers["etag"], "\"" + Json(stored)["etag"].get<std::string>() + "\"");
  EXPECT_TRUE(std::filesystem::is_empty(server.DataDir() + "/uploads")) << "nothing is left on disk";

  // Anyone else is refused on the head alone: the body is never waited for.
  Wire player(server.Port(), 5000);
  // Announces ten million bytes and sends none of them, with no authorization header. If the
  // server waited for the body, ReadUntil would give up after the 5 second timeout and its text
  // would hold no 401.
  ASSERT_TRUE(player.Send("POST " + upload + " HTTP/1.1\r\nContent-Length: 10000000\r\n\r\n"));
  EXPECT_NE(player.ReadUntil("}").find("401"), std::string::npos);
}

TEST_P(ServicesTest, ShortLinksAreStableAndRedirect) {
  std::string body = R"({"dynamicLinkInfo":{"domainUriPrefix":"links.test","link":"https://links.test/?invited_by=u1",
    "androidInfo":{"androidPackageName":"app"},"iosInfo":{"iosBundleId":"app","iosAppStoreId":"1"},
    "navigationInfo":{"enableForcedRedirect":true}}})";
  // Creating links is authorised by the web key in the query, not by a bearer token.
  std::string endpoint = "/v1/shortLinks?key=" + std::string(TestServer::kWebApiKey);
  auto first = server.Call("POST", endpoint, body);
  ASSERT_EQ(first.status, 200) << first.body;
  std::string shortLink = Json(first)["shortLink"];
  // With a start position of 0, rfind can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(shortLink.rfind("https://links.test/", 0), 0u) << shortLink;
  EXPECT_EQ(Json(server.Call("POST", endpoint, body))["shortLink"], shortLink) << "same long link, same short link";
  // The endpoint also takes a finished long link in place of the structured form used above.
  auto other = server.Call("POST", endpoint, R"({"longDynamicLink":"https://links.test/?invited_by=u2"})");
  EXPECT_NE(Json(other)["shortLink"], shortLink);

  // Only the path is kept, so the request goes to the test server and `links.test` never has to
  // resolve.
  auto follow = server.Call("GET", shortLink.substr(std::string("https://links.test").size()));
  EXPECT_EQ(follow.status, 302);
  // The target is the plain `link` value; the app and navigation details of the request do not
  // appear in it.
  EXPECT_EQ(follow.headers["location"], "https://links.test/?invited_by=u1");
  EXPECT_EQ(server.Call("GET", "/Zz9Zz9Zz9Zz9").status, 404);

  EXPECT_EQ(server.Call("POST", "/v1/shortLinks?key=wrong", body).status, 403);
  EXPECT_EQ(server.Call("POST", "/v1/shortLinks", body).status, 403);
  EXPECT_EQ(server.Call("POST", endpoint, R"({"dynamicLinkInfo":{}})").status, 400);
  // The `x` delimiter is needed because the text contains `)"`. The link is well-formed JSON but
  // is refused for its scheme.
  EXPECT_EQ(server.Call("POST", endpoint, R"x({"longDynamicLink":"javascript:alert(1)"})x").status, 400);
  // The doubled backslashes reach the server as JSON escapes and decode to a real line break. In a
  // redirect that would end the Location line and start another header, so such a link is refused.
  EXPECT_EQ(server.Call("POST", endpoint, "{\"longDynamicLink\":\"https://a.test/\\r\\nSet-Cookie: x\"}").status, 400);
}

TEST_P(ServicesTest, AnalyticsKeepsGoodEventsAndRejectsBadOnesAlone) {
  // Entries 0 and 3 are good. Entry 1 has an empty name, and entry 2 gives an `int` parameter as
  // the text "12".
  json batch = json::parse(R"({"events":[
    {"service":"analytics","name":"level_end","time":1718012345678,"userId":"u1",
     "params":{"level_num":{"int":12},"user_coins":{"double":160.5},"user_id":{"string":"u1"}}},
    {"service":"analytics","name":"","time":1},
    {"service":"attributionB","name":"af_level_achieved","time":2,"params":{"af_level":{"int":"12"}}},
    {"service":"attributionA","name":"InviteSent","time":3}
  ]})");
  auto result = server.Call("POST", "/v1/events", batch.dump());
  ASSERT_EQ(result.status, 200);
  EXPECT_EQ(Json(result)["accepted"], 2);
  EXPECT_EQ(Json(result)["rejected"].size(), 2u);
  // Each rejection names the entry's position in the batch as sent, so a sender can tell which
  // ones failed.
  EXPECT_EQ(Json(result)["rejected"][0]["index"], 1);
  EXPECT_EQ(Json(result)["rejected"][1]["index"], 2);
  // An `events` value that is not an array fails the whole request instead of single entries.
  EXPECT_EQ(server.Call("POST", "/v1/events", R"({"events":{}})").status, 400);

  // Events are accepted without a token, but reading them back takes the operator key.
  EXPECT_EQ(server.Call("GET", "/v1/events").status, 401);
  json exported = Json(server.Admin("GET", "/v1/events?after=0&limit=10"));
  ASSERT_EQ(exported["events"].size(), 2u);
  EXPECT_EQ(exported["events"][0]["name"], "level_end");
  EXPECT_EQ(exported["events"][0]["params"]["user_coins"]["double"], 160.5);
  // Accepted events keep their order: the second one exported was entry 3 of the batch.
  EXPECT_EQ(exported["events"][1]["name"], "InviteSent");
  std::string after = std::to_string(exported["events"][0]["id"].get<int64_t>());
  // `after` is exclusive: given the id of the first event, only the second is returned, so a
  // reader can continue from the last id it saw.
  EXPECT_EQ(Json(server.Admin("GET", "/v1/events?after=" + after))["events"].size(), 1u);
}

TEST_P(ServicesTest, HouseAdvertsAreUploadedAndServed) {
  EXPECT_EQ(server.Call("GET", "/v1/adverts/rewarded").status, 404);
  Player player = server.SignUp();
  std::string creative = R"({"title":"Spring","text":"Play more","clickUrl":"https://studio.test","seconds":5})";
  EXPECT_EQ(server.Call("PUT", "/v1/adverts/rewarded/spring", creative, player.token).status, 401);
  EXPECT_EQ(server.Admin("PUT", "/v1/adverts/rewarded/spring", creative).status, 200);
  // The image is a separate upload under the same id, and the advert then offers it through
  // `imageUrl`.
  EXPECT_EQ(server.Admin("PUT", "/v1/adverts/rewarded/spring/image", "PNGDATA").status, 200);
  // `seconds` has to be a number, so the word is refused.
  EXPECT_EQ(server.Admin("PUT", "/v1/adverts/rewarded/bad", R"({"seconds":"five"})").status, 400);
  json advert = Json(server.Call("GET", "/v1/adverts/rewarded"));
  EXPECT_EQ(advert["id"], "spring");
  EXPECT_EQ(advert["title"], "Spring");
  // `imageUrl` works directly as a request target on this server, and the image needs no token.
  EXPECT_EQ(server.Call("GET", advert["imageUrl"].get<std::string>()).body, "PNGDATA");
  EXPECT_EQ(server.Call("GET", "/v1/adverts/interstitial").status, 404) << "kinds are kept apart";
  EXPECT_EQ(server.Call("GET", "/v1/adverts/banner").status, 404);
  EXPECT_EQ(server.Admin("DELETE", "/v1/adverts/rewarded/spring").status, 204);
  EXPECT_EQ(server.Call("GET", "/v1/adverts/rewarded").status, 404);
}

// The generator names each run after its store, for example
// Stores/ServicesTest.TimeHealthAndUnknownPaths/Sqlite, instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Stores, ServicesTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
