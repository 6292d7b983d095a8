// The operator console's server side: sign-in and sessions, the operations the console and the
// command line share (players, tuning, reports, reward links, bundles, the numbers), on both stores.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "puzzle/level_bundle.h"
#include "server/auth/token_service.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Runs each test on both stores with a server of its own. The operations are reached in two ways:
// Console goes through a signed-in session and needs SignIn first, while Cli goes through
// server.Admin and needs no session. The audit trail tells the two apart.
class ConsoleTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  ConsoleTest() : server(GetParam()) {}
  void SetUp() override { ASSERT_TRUE(server.Ok()); }

  // A new client for each request, so nothing carries over but the headers the caller passes:
  // leaving one out is how the tests act as a client without a session or token.
  HttpResult Send(const std::string& method, const std::string& target, const std::string& body, HeaderList headers) {
    HttpClient client("127.0.0.1", server.Port());
    headers.emplace_back("Content-Type", "application/json");
    return client.Send(method, target, body, headers);
  }
  // Signs in and keeps the session cookie and CSRF token.
  void SignIn() {
    auto answer = Send("POST", "/console/api/signin", R"({"key":"test-operator-key","name":"Ada"})", {});
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::string cookie = answer.headers["set-cookie"];
    // Keeps what stands before the first semicolon, since the attributes after it are for the
    // browser and are not sent back: "name=value; HttpOnly" becomes "name=value".
    this->cookie = cookie.substr(0, cookie.find(';'));
    csrf = Json(Send("GET", "/console/api/session", "", {{"Cookie", this->cookie}}))["csrf"];
  }
  HttpResult Console(const std::string& operation, const json& params) {
    return Send("POST", "/console/api/op/" + operation, params.dump(), {{"Cookie", cookie}, {"X-CSRF-Token", csrf}});
  }
  HttpResult Cli(const std::string& operation, const json& params) { return server.Admin("POST", "/v1/admin/" + operation, params.dump()); }
  // Writes the record as operator, without a sign-up. The device id follows from the uid: u1 gets
  // d-u1, which the search by device relies on.
  void PutPlayer(const std::string& uid, const std::string& name, double coins) {
    json record{{"DeviceId", "d-" + uid}, {"UserId", uid}, {"Username", name}, {"Coins", coins}, {"CurrentLevel", 2}, {"BlockUser", false}};
    ASSERT_EQ(server.Admin("PUT", "/Users/" + uid + ".json", record.dump()).status, 200);
  }

  TestServer server;
  // Empty until SignIn fills it, as is csrf. Both keep their values after a sign-out, which lets a
  // test present a session that has ended.
  std::string cookie;
  std::string csrf;
};

TEST_P(ConsoleTest, SignInGivesAStrictSessionAndEveryChangeNeedsItsCsrfToken) {
  EXPECT_EQ(Send("POST", "/console/api/signin", R"({"key":"nope","name":"Eve"})", {}).status, 401);
  SignIn();
  EXPECT_NE(Send("POST", "/console/api/signin", R"({"key":"test-operator-key","name":"Ada"})", {})
                .headers["set-cookie"].find("HttpOnly; SameSite=Strict"), std::string::npos);
  auto secure = Send("POST", "/console/api/signin", R"({"key":"test-operator-key","name":"Ada"})", {{"X-Forwarded-Proto", "https"}});
  EXPECT_NE(secure.headers["set-cookie"].find("; Secure"), std::string::npos);

  // The same request with cookie and token succeeds first, so the refusals that follow come from
  // what is left out or added.
  EXPECT_EQ(Console("tuning.list", json::object()).status, 200);
  EXPECT_EQ(Send("POST", "/console/api/op/tuning.list", "{}", {{"Cookie", cookie}}).status, 403);
  EXPECT_EQ(Send("POST", "/console/api/op/tuning.list", "{}", {{"Cookie", cookie}, {"X-CSRF-Token", csrf}, {"Origin", "https://evil.example"}}).status, 403);
  Player player = server.SignUp();
  // Neither a player's token nor the operator key stands in for a session, be it in a header or in
  // the query. The key has to be traded for a session at sign-in first.
  for (const std::string& token : {player.token, std::string(TestServer::kAdminKey)}) {
    EXPECT_EQ(Send("POST", "/console/api/op/tuning.list", "{}", {{"Authorization", "Bearer " + token}}).status, 401);
    EXPECT_EQ(Send("GET", "/console/api/session?auth=" + token, "", {}).status, 401);
  }
  EXPECT_EQ(server.Call("POST", "/v1/admin/tuning.list", "{}", player.token).status, 401);

  EXPECT_EQ(Send("POST", "/console/api/signout", "", {{"Cookie", cookie}, {"X-CSRF-Token", csrf}}).status, 200);
  // Console still sends the old cookie and token, so the 401 shows that the session ended on the
  // server and not just in the browser.
  EXPECT_EQ(Console("tuning.list", json::object()).status, 401);
}

TEST_P(ConsoleTest, FailedSignInsFromOneClientAreLimited) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Send("POST", "/console/api/signin", R"({"key":"guess","name":"Eve"})", {}).status, 401);
  // The right key would give 200 below the limit, so the status shows that the five failures weigh
  // more than the key.
  auto limited = Send("POST", "/console/api/signin", R"({"key":"test-operator-key","name":"Eve"})", {});
  EXPECT_EQ(limited.status, 429) << "even the right key waits once the limit is reached";
}

TEST_P(ConsoleTest, PlayersAreFoundOnIndexesBlockedAndGrantedWithAnAuditTrail) {
  SignIn();
  PutPlayer("u1", "Dana", 40);
  PutPlayer("u2", "Daniel", 5);
  server.Admin("PATCH", "/Users/u2.json", R"({"FbId":"fb-9","AppleId":"ap-9"})");
  struct Case { json params; std::vector<std::string> found; };
  // A name search matches the start of the name and minds case: Dan finds Dana and Daniel, dan
  // finds nobody. Without by, q is taken as the user id.
  std::vector<Case> cases = {{{{"by", "name"}, {"q", "Dan"}}, {"u1", "u2"}}, {{{"by", "name"}, {"q", "dan"}}, {}},
                             {{{"by", "deviceId"}, {"q", "d-u1"}}, {"u1"}}, {{{"by", "fbId"}, {"q", "fb-9"}}, {"u2"}},
                             {{{"by", "appleId"}, {"q", "ap-9"}}, {"u2"}}, {{{"q", "u2"}}, {"u2"}}};
  for (const Case& c : cases) {
    std::vector<std::string> found;
    auto answer = Console("players.find", c.params);
    // Held in a variable because the loop below would otherwise walk an element of a temporary
    // that may already be gone.
    json players = Json(answer)["players"];
    for (const auto& p : players) found.push_back(p["userId"]);
    EXPECT_EQ(found, c.found) << c.params.dump() << " " << answer.body;
  }

  ASSERT_EQ(Console("players.block", {{"userId", "u1"}, {"blocked", true}, {"reason", "cheating"}}).status, 200);
  json record = Json(server.Admin("GET", "/Users/u1.json"));
  EXPECT_EQ(record["BlockUser"], true);
  EXPECT_EQ(record["UpdateUser"], true) << "the device adopts the cloud copy";
  EXPECT_EQ(record["Username"], "Dana");
  EXPECT_EQ(Cli("players.grant", {{"userId", "u2"}, {"coins", 10}, {"reason", "sorry"}}).status, 200);
  EXPECT_EQ(Json(server.Admin("GET", "/Users/u2/Coins.json")), 15.0);
  // The first grant made 5 coins into 15; this one would lead to -85 and is refused.
  EXPECT_EQ(Cli("players.grant", {{"userId", "u2"}, {"coins", -100}, {"reason", "oops"}}).status, 400);
  EXPECT_EQ(Cli("players.grant", {{"userId", "u2"}, {"coins", 5}}).status, 400) << "a grant needs a reason";
  EXPECT_EQ(Cli("players.grant", {{"userId", "nobody"}, {"vip", true}, {"reason", "x"}}).status, 404);
  EXPECT_EQ(Cli("players.sendSpins", {{"userId", "u2"}, {"spins", 3}, {"reason", "x"}}).status, 409) << "no device streams";

  json audit = Json(Console("audit.list", json::object()))["entries"];
  // Two entries, newest first: the refused operations leave none, and neither do the records
  // written directly by PutPlayer. The size is asserted because the lines below index into the
  // list.
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[0]["Action"], "players.grantCoins");
  EXPECT_EQ(audit[0]["Via"], "cli");
  EXPECT_EQ(audit[0]["Before"], json({{"Coins", 5.0}}));
  EXPECT_EQ(audit[0]["After"], json({{"Coins", 15.0}}));
  EXPECT_EQ(audit[1]["Actor"], "Ada");
  EXPECT_EQ(audit[1]["Reason"], "cheating");
}

TEST_P(ConsoleTest, TuningRefusesWhatTheGameWouldNotParse) {
  SignIn();
  struct Case { const char* key; const char* value; bool taken; };
  // The order counts: 12 is stored first, and the two refused values after it must leave it
  // standing for the check at the end. 4294967295 is the largest unsigned 32-bit number, so the
  // version may use that full range; a decimal comma is refused.
  const Case cases[] = {{"clue_price", "12", true},          {"clue_price", "12.5", false}, {"clue_price", "ten", false},
                        {"level_multiplier", "0.02", true},  {"level_multiplier", "0,02", false},
                        {"help_if_wrong_3_times", "TRUE", true}, {"help_if_wrong_3_times", "yes", false},
                        {"bundle_version", "4294967295", true}, {"bundle_version", "-1", false},
                        {"ads_interstitial_modulo", "0", false}, {"app_version_android", "2.0.1", true},
                        {"no_such_key", "1", false}};
  for (const Case& c : cases) {
    auto answer = Console("tuning.set", {{"entries", {{c.key, c.value}}}});
    EXPECT_EQ(answer.status, c.taken ? 200 : 400) << c.key << "=" << c.value << ": " << answer.body;
    std::string current = Json(server.Call("GET", "/v1/config"))["entries"].value(c.key, "");
    if (c.taken) EXPECT_EQ(current, c.value);
    else EXPECT_NE(current, c.value);
  }
  json keys = Json(Console("tuning.list", json::object()))["keys"];
  // The list has a fixed order, so a key added or moved ahead of clue_price shifts index 11 and
  // needs a change here.
  EXPECT_EQ(keys.size(), 22u);
  EXPECT_EQ(keys[11]["key"], "clue_price");
  EXPECT_EQ(keys[11]["builtIn"], "10");
  EXPECT_EQ(keys[11]["current"], "12");
}

TEST_P(ConsoleTest, AReportIsAnsweredWithAMessageOnlyItsPlayerReads) {
  SignIn();
  Player writer = server.SignUp(), other = server.SignUp();
  // The markup in Desc has to come back unchanged: the server stores and lists it as plain text,
  // so escaping is left to whatever displays it.
  json report{{"ApplicationVersion", "1.0.0"}, {"Time", 1718000000000.0}, {"Desc", "<b>stuck</b>"}, {"DBUser", {{"Username", "Ro"}}}};
  ASSERT_EQ(server.Call("PUT", "/Reports/" + writer.uid + ".json", report.dump(), writer.token).status, 200);
  json listed = Json(Console("reports.list", json::object()))["reports"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["status"], "new");
  EXPECT_EQ(listed[0]["Desc"], "<b>stuck</b>");
  EXPECT_EQ(Console("reports.setStatus", {{"userId", writer.uid}, {"status", "read"}}).status, 200);
  EXPECT_EQ(Json(Console("reports.list", {{"status", "read"}}))["reports"].size(), 1u);

  auto reply = Json(Console("reports.reply", {{"userId", writer.uid}, {"title", "Hi"}, {"text", "Fixed in 1.0.1"}}));
  std::string path = "/UserMessages/" + writer.uid + ".json";
  json messages = Json(server.Call("GET", path, "", writer.token));
  ASSERT_TRUE(messages.is_object()) << messages;
  EXPECT_EQ(messages.begin().value()["Desc"], "Fixed in 1.0.1");
  EXPECT_GE(reply["messageId"].get<int64_t>(), 1000000000);
  EXPECT_EQ(server.Call("GET", path, "", other.token).status, 401);
  EXPECT_EQ(Json(Console("reports.list", json::object()))["reports"][0]["status"], "done");

  // The path is the same, so the report is overwritten, now with a Time 9999 milliseconds later.
  // The reply had set it to done; the later time makes it count as new.
  report["Time"] = 1718000009999.0;
  server.Call("PUT", "/Reports/" + writer.uid + ".json", report.dump(), writer.token);
  EXPECT_EQ(Json(Console("reports.list", json::object()))["reports"][0]["status"], "new") << "a newer report is new again";
}

TEST_P(ConsoleTest, ARewardLinkPaysEachPlayerOnce) {
  auto made = Cli("rewardLinks.create", {{"kind", "coins"}, {"amount", 25}});
  ASSERT_EQ(made.status, 200) << made.body;
  std::string code = Json(made)["Code"];
  EXPECT_EQ(Json(made)["Link"], "https://links.test/?coinsreward=" + code);
  Player a = server.SignUp(), b = server.SignUp();
  auto redeem = [&](const std::string& c, const std::string& token) {
    return server.Call("POST", "/v1/rewardLinks:redeem", json{{"code", c}}.dump(), token);
  };
  // A code is spent per player, not once for everyone: the second try of the same player
  // conflicts, while another player is still paid.
  auto first = redeem(code, a.token);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(Json(first), json({{"code", code}, {"kind", "coins"}, {"amount", 25}}));
  EXPECT_EQ(redeem(code, a.token).status, 409);
  EXPECT_EQ(redeem(code, b.token).status, 200);
  EXPECT_EQ(redeem("1000000", a.token).status, 404) << "a hand-made amount is no code";
  EXPECT_EQ(redeem("AAAAAAAAAAAAAAAA", a.token).status, 404);
  EXPECT_EQ(redeem(code, "").status, 401);

  json detail = Json(Cli("rewardLinks.redemptions", {{"code", code}}));
  // The refused tries do not count, so two players make two.
  EXPECT_EQ(detail["link"]["Redeemed"], 2);
  EXPECT_EQ(detail["redemptions"].size(), 2u);
  EXPECT_EQ(Cli("rewardLinks.expire", {{"code", code}}).status, 200);
  // A fresh player, because the first two have already redeemed the code and could be refused for
  // that instead.
  EXPECT_EQ(redeem(code, server.SignUp().token).status, 410);
  EXPECT_EQ(Cli("rewardLinks.create", {{"kind", "spins"}, {"amount", 5000}}).status, 400);
}

// The bundle fills the request body as raw bytes, so the parameters travel as URL-encoded JSON in
// the query. Answers the HTTP status as text.
std::string UploadBundle(TestServer& server, const std::string& edition, const std::string& bytes) {
  std::string params = UrlEncode(json{{"edition", edition}}.dump());
  HttpClient client("127.0.0.1", server.Port());
  return std::to_string(client.Send("POST", "/v1/admin/content.upload?params=" + params, bytes,
                                    {{"Authorization", std::string("Bearer ") + TestServer::kAdminKey},
                                     {"Content-Type", "application/octet-stream"}}).status);
}

// Makes a one-level bundle whose grid rows are RED, XYZ and QQQ. The word is listed whether or not
// the grid holds it, so RED and XYZ give a good bundle and BLUE a bad one.
std::string BundleBytes(const std::string& word, bool english) {
  lex::Level level;
  level.name = "Level_1";
  level.levelType = lex::LevelType::RelatedWords;
  level.isEnglish = english;
  level.words = {word};
  level.lettersMatrix = lex::LettersMatrix(3, 3);
  const char* rows[3][3] = {{"R", "E", "D"}, {"X", "Y", "Z"}, {"Q", "Q", "Q"}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) level.lettersMatrix(x, y) = rows[y][x];
  // The writer works on a path, so the bundle goes through a temporary file and is read back in
  // binary mode, which keeps the bytes as they are.
  std::string file = TempDir("bundle") + "/b.zip", error;
  EXPECT_TRUE(lex::WriteLevelBundle(file, {level}, {}, error)) << error;
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(ConsoleTest, BundlesAreCheckedByTheGamesReaderAndCanBeRolledBack) {
  // Starts with the zip signature, so the first bytes alone do not get it accepted.
  EXPECT_EQ(UploadBundle(server, "en", "PK\x03\x04 not a bundle"), "422");
  EXPECT_EQ(UploadBundle(server, "en", BundleBytes("BLUE", true)), "422") << "a word the grid does not hold";
  EXPECT_EQ(UploadBundle(server, "he", BundleBytes("RED", true)), "422") << "an English level in the Hebrew edition";
  std::string version = Json(server.Call("GET", "/v1/config"))["entries"]["bundle_version"];

  std::string red = BundleBytes("RED", true), xyz = BundleBytes("XYZ", true);
  EXPECT_EQ(UploadBundle(server, "en", red), "200");
  EXPECT_EQ(UploadBundle(server, "en", xyz), "200");
  std::string object = "/v0/b/lexicarta/o/AssetBundles%2Fnetworklevels2_android";
  EXPECT_EQ(server.Call("GET", object + "?alt=media").body, xyz);
  EXPECT_EQ(server.Call("GET", object + "_debug?alt=media").body, xyz);
  std::string moved = Json(server.Call("GET", "/v1/config"))["entries"]["bundle_version"];
  EXPECT_NE(moved, version);

  EXPECT_EQ(Cli("content.rollback", {{"edition", "en"}}).status, 200);
  EXPECT_EQ(server.Call("GET", object + "?alt=media").body, red);
  // Going back also changes bundle_version; were it left as it was, a client that compares
  // versions could not notice the change.
  EXPECT_NE(Json(server.Call("GET", "/v1/config"))["entries"]["bundle_version"], moved);
  EXPECT_EQ(Cli("content.rollback", {{"edition", "en"}}).status, 409) << "nothing before the first upload";
  json listed = Json(Cli("content.bundles", json::object()))["editions"][1];
  EXPECT_EQ(listed["versions"].size(), 2u);
  EXPECT_EQ(listed["current"], 1);
}

TEST_P(ConsoleTest, TheNumbersCountPlayersLevelsAndCoins) {
  // Times are set against the present, one day back or now, so the events fall within the two days
  // the charts ask for.
  int64_t day = 86400000, now = NowMillis();
  json events = json::array();
  auto add = [&](const std::string& uid, const char* name, int64_t time, json params = json::object()) {
    events.push_back(json{{"service", "analytics"}, {"name", name}, {"time", time}, {"userId", uid}, {"params", params}});
  };
  // Three players start level 1 yesterday; p1 and p2 finish it, and p1 alone goes on to level 2
  // today. The funnel, difficulty and retention values below follow from this.
  for (const char* uid : {"p1", "p2", "p3"}) add(uid, "level_start", now - day, {{"level_num", {{"int", 1}}}});
  add("p1", "level_end", now - day, {{"level_num", {{"int", 1}}}, {"complete_time", {{"double", 30.0}}}});
  add("p2", "level_end", now - day, {{"level_num", {{"int", 1}}}, {"complete_time", {{"double", 50.0}}}});
  add("p1", "level_start", now, {{"level_num", {{"int", 2}}}});
  add("p1", "use_clue", now, {{"level_num", {{"int", 2}}}});
  add("p1", "fortune_spin", now);
  ASSERT_EQ(server.Call("POST", "/v1/events", json{{"events", events}}.dump()).status, 200);
  Player player = server.SignUp();
  std::string path = "/Users/" + player.uid + ".json";
  // The balance goes 50, 80, 70 in separate writes because the coin chart counts the changes
  // between them: 30 gained and 10 spent. The opening 50 is not counted as a gain.
  server.Call("PUT", path, json{{"UserId", player.uid}, {"Coins", 50.0}}.dump(), player.token);
  server.Call("PUT", path, json{{"UserId", player.uid}, {"Coins", 80.0}}.dump(), player.token);
  server.Call("PUT", path, json{{"UserId", player.uid}, {"Coins", 70.0}, {"DailyLevelTime", 5.0}}.dump(), player.token);

  auto chart = [&](const char* name) { return Json(Cli("stats.chart", {{"chart", name}, {"days", 2}})); };
  if (GetParam() == StoreKind::kPostgres) std::this_thread::sleep_for(std::chrono::milliseconds(5500));
  json funnel = chart("funnel")["rows"];
  ASSERT_EQ(funnel.size(), 2u) << funnel;
  // Level, reached, completed, stopped here, stopped percent. p2 finished level 1 but never
  // started level 2, so p2 and p3 both stopped here: 2 of 3 is 66.7 percent.
  EXPECT_EQ(funnel[0], json::parse(R"([1, 3.0, 2.0, 2.0, 66.7])"));
  EXPECT_EQ(funnel[1], json::parse(R"([2, 1.0, 0.0, 1.0, 100.0])"));
  // The mean of the two completion times: (30 + 50) / 2.
  EXPECT_EQ(chart("difficulty")["rows"][0][2], 40.0);
  EXPECT_EQ(chart("difficulty")["rows"][1][3], 0.0) << "no win yet, so no clues per win";
  json players = chart("players")["rows"];
  EXPECT_EQ(players[0][1], 3.0);
  // One new player, one returning and two together. The first cell is the day, taken from the row
  // itself since its format is not under test; the coin and daily charts must show the same day.
  EXPECT_EQ(players[1], json::array({players[1][0], 1.0, 1.0, 2.0})) << "p1 returns, the new player is new";
  EXPECT_EQ(chart("retention")["rows"][0][2], 1.0) << "p1 came back the next day";
  EXPECT_EQ(chart("coins")["rows"][1], json::array({players[1][0], 30.0, 10.0}));
  EXPECT_EQ(chart("daily")["rows"][1], json::array({players[1][0], 1.0, 1.0, 1.0, 1.0}));
  // No days are given here, and just the header line is compared, so the rows may cover another
  // range.
  std::string csv = Json(Cli("stats.chart", {{"chart", "funnel"}, {"csv", true}}))["csv"];
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "level,reached,completed,stopped here,stopped %");
}

INSTANTIATE_TEST_SUITE_P(Stores, ConsoleTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
