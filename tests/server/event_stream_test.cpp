// Server-sent events of database nodes and push messages.
#include <gtest/gtest.h>

#include <chrono>

#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Reads event streams as a client does and compares each event's name and JSON with the change
// behind it, for database nodes, queries and push messages. Each test runs once per store kind on
// a server built by the fixture. The usual path is to open a stream, take its initial event, make
// a change through a separate request and read what follows. Events come in order, so one left
// unread would be taken for the answer to the next change.
struct Event {
  std::string name;
  json data;
};

// The next event that is not a keep-alive, within a generous bound.
Event NextEvent(EventStreamClient& stream) {
  std::string name, data;
  // The deadline ends the loop even when keep-alives go on arriving; it is looked at only between
  // reads.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && stream.Next(&name, &data, 10000)) {
    // With exceptions off, text that is not JSON becomes a discarded value, so the caller's
    // comparison fails instead of the parse throwing.
    if (name != "keep-alive") return Event{name, json::parse(data, nullptr, false)};
  }
  // A stream that ended or stayed silent yields a name the tests never expect, so the failure
  // shows in the comparison.
  return Event{"<none>", nullptr};
}

class EventStreamTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  EventStreamTest() : server(GetParam()) {}
  // Checked here and not in the constructor, where ASSERT cannot be used; a fatal failure in SetUp
  // also skips the test body.
  void SetUp() override { ASSERT_TRUE(server.Ok()); }
  // The status is handed out even when opening fails, which is how the refusal tests read their
  // 401.
  bool Open(EventStreamClient& stream, const std::string& target, int* status = nullptr) {
    int code = 0;
    std::string error;
    bool ok = stream.Open("127.0.0.1", server.Port(), target, &code, &error);
    if (status) *status = code;
    return ok;
  }
  TestServer server;
};

TEST_P(EventStreamTest, NodeStreamSendsPutsAndPatches) {
  server.Admin("PUT", "/Messages/1.json", R"({"Title":"hello"})");
  Player player = server.SignUp();
  EventStreamClient stream;
  ASSERT_TRUE(Open(stream, "/Messages.json?auth=" + player.token));
  auto first = NextEvent(stream);
  EXPECT_EQ(first.name, "put");
  EXPECT_EQ(first.data, json::parse(R"({"path":"/","data":{"1":{"Title":"hello"}}})"));

  server.Admin("PUT", "/Messages/2/Title.json", R"("second")");
  auto put = NextEvent(stream);
  EXPECT_EQ(put.name, "put");
  // Paths are relative to the streamed node: a write to /Messages/2/Title arrives as /2/Title.
  EXPECT_EQ(put.data, json::parse(R"({"path":"/2/Title","data":"second"})"));

  server.Admin("PATCH", "/Messages/1.json", R"({"Title":"changed","Show":true})");
  auto patch = NextEvent(stream);
  if (GetParam() == StoreKind::kSqlite) {
    EXPECT_EQ(patch.name, "patch");
    EXPECT_EQ(patch.data, json::parse(R"({"path":"/1","data":{"Title":"changed","Show":true}})"));
  } else {
    // PostgreSQL commits may finish in another order than their events would leave, so the
    // changed node is read again and sent whole.
    EXPECT_EQ(patch.name, "put");
    EXPECT_EQ(patch.data, json::parse(R"({"path":"/1","data":{"Title":"changed","Show":true}})"));
  }

  // This replaces the whole tree, so messages 1 and 2 vanish. The stream gets only its own part,
  // as a put at its root, without the sibling Other.
  server.Admin("PUT", "/.json", R"({"Messages":{"9":{"Title":"root"}},"Other":1})");
  auto above = NextEvent(stream);
  EXPECT_EQ(above.data, json::parse(R"({"path":"/","data":{"9":{"Title":"root"}}})")) << "a change above the node";

  // Written before the delete on purpose of order: an event for /Other would be the next one read,
  // and the comparison below would fail.
  server.Admin("PUT", "/Other.json", "2");
  server.Admin("DELETE", "/Messages/9.json");
  auto removed = NextEvent(stream);
  EXPECT_EQ(removed.data, json::parse(R"({"path":"/9","data":null})")) << "changes elsewhere send nothing";
}

TEST_P(EventStreamTest, QueryStreamResendsTheAnswerAndRefusalsComeFirst) {
  Player player = server.SignUp();
  std::string board = "/UserLeaderboard.json?orderBy=" + Q("\"CombinedLevelCoins\"") + "&limitToLast=2&auth=" + player.token;
  server.Admin("PUT", "/UserLeaderboard.json", R"({"a":{"CombinedLevelCoins":1},"b":{"CombinedLevelCoins":5},"c":{"CombinedLevelCoins":3}})");
  EventStreamClient stream;
  ASSERT_TRUE(Open(stream, board));
  // Of the values 1, 5 and 3, the last two in order are 3 and 5, so a is left out.
  EXPECT_EQ(NextEvent(stream).data["data"], json::parse(R"({"c":{"CombinedLevelCoins":3},"b":{"CombinedLevelCoins":5}})"));
  server.Call("PUT", "/UserLeaderboard/" + player.uid + ".json", R"({"CombinedLevelCoins":4})", player.token);
  // The player's 4 now ranks between 3 and 5, so the last two are 4 and 5 and c drops out. The
  // data is the full new answer, not just the changed child.
  EXPECT_EQ(NextEvent(stream).data["data"],
            json({{player.uid, {{"CombinedLevelCoins", 4}}}, {"b", {{"CombinedLevelCoins", 5}}}}));

  EventStreamClient refused;
  int status = 0;
  EXPECT_FALSE(Open(refused, "/Reports.json?auth=" + player.token, &status));
  EXPECT_EQ(status, 401);
  EXPECT_FALSE(Open(refused, "/Messages.json", &status));
  EXPECT_EQ(status, 401);
}

TEST_P(EventStreamTest, StreamsHearKeepAlivesAndLoseExpiredCredentials) {
  TestServer shortLived(GetParam(), "", "", 1);
  ASSERT_TRUE(shortLived.Ok());
  Player player = shortLived.SignUp();
  EventStreamClient stream;
  int status = 0;
  std::string error;
  ASSERT_TRUE(stream.Open("127.0.0.1", shortLived.Port(), "/Messages.json?auth=" + player.token, &status, &error));
  std::vector<std::string> names;
  std::string name, data;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads the stream directly so that keep-alives are collected too. Their number depends on
  // timing, so only the first and last names are checked.
  while (std::chrono::steady_clock::now() < deadline && stream.Next(&name, &data, 10000)) {
    names.push_back(name);
    if (name == "auth_revoked") break;
  }
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "put");
  EXPECT_EQ(names.back(), "auth_revoked");
  EXPECT_FALSE(stream.Next(&name, &data, 5000)) << "the server closes the stream after auth_revoked";
}

TEST_P(EventStreamTest, PushReachesOneDeviceOrAll) {
  Player a = server.SignUp(), b = server.SignUp();
  std::string tokenA = Json(server.Call("POST", "/v1/push/register", R"({"deviceId":"d1"})", a.token))["token"];
  std::string tokenB = Json(server.Call("POST", "/v1/push/register", "{}", b.token))["token"];
  ASSERT_FALSE(tokenA.empty());
  EventStreamClient streamA, streamB;
  ASSERT_TRUE(Open(streamA, "/v1/push/stream?token=" + tokenA));
  ASSERT_TRUE(Open(streamB, "/v1/push/stream?token=" + tokenB));
  // The stream is attached once its headers are out; a keep-alive proves it is live.
  std::string name, data;
  // NextEvent would skip the very keep-alive awaited here, so the stream is read directly.
  ASSERT_TRUE(streamA.Next(&name, &data, 10000));
  ASSERT_TRUE(streamB.Next(&name, &data, 10000));

  json one{{"token", tokenA}, {"data", {{"coinsreward", "25"}}}};
  EXPECT_EQ(server.Admin("POST", "/v1/push/send", one.dump()).status, 200);
  auto got = NextEvent(streamA);
  EXPECT_EQ(got.name, "message");
  EXPECT_EQ(got.data, json::parse(R"({"data":{"coinsreward":"25"}})"));
  // Sent after the message for a alone: b's next event must be this one, while a, having read its
  // own message, hears it second.
  EXPECT_EQ(server.Admin("POST", "/v1/push/send", R"({"all":true,"data":{"spinsreward":"3"}})").status, 200);
  EXPECT_EQ(NextEvent(streamB).data, json::parse(R"({"data":{"spinsreward":"3"}})")) << "b missed the first message";
  EXPECT_EQ(NextEvent(streamA).data, json::parse(R"({"data":{"spinsreward":"3"}})"));

  EXPECT_EQ(server.Call("POST", "/v1/push/send", one.dump(), a.token).status, 401) << "players cannot send";
  // Data values must be strings: the number 25 is refused where "25" was accepted above. The
  // request after it names neither a token nor all, and gets 400 as well.
  EXPECT_EQ(server.Admin("POST", "/v1/push/send", R"({"all":true,"data":{"coinsreward":25}})").status, 400);
  EXPECT_EQ(server.Admin("POST", "/v1/push/send", R"({"data":{"coinsreward":"1"}})").status, 400);
  EXPECT_EQ(server.Call("POST", "/v1/push/register", "{}").status, 401);
  int status = 0;
  EventStreamClient unknown;
  EXPECT_FALSE(Open(unknown, "/v1/push/stream?token=made-up", &status));
  EXPECT_EQ(status, 401);
}

INSTANTIATE_TEST_SUITE_P(Stores, EventStreamTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
