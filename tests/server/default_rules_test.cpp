// The default access rules as players meet them over HTTP.
#include <gtest/gtest.h>

#include "server/auth/secret_files.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

json Record(const std::string& uid, const std::string& device, double coins) {
  return json{{"DeviceId", device}, {"UserId", uid}, {"Username", "Dana"}, {"Coins", coins},
              {"CurrentLevel", 3}, {"UpdateUser", false}, {"Email", nullptr}};
}

class DefaultRulesTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  DefaultRulesTest() : server(GetParam()) {}
  void SetUp() override {
    ASSERT_TRUE(server.Ok());
    alice = server.SignUp();
    bob = server.SignUp();
    ASSERT_EQ(server.Call("PUT", "/Users/" + alice.uid + ".json", Record(alice.uid, "dev-a", 40).dump(), alice.token).status, 200);
    ASSERT_EQ(server.Call("PUT", "/Users/" + bob.uid + ".json", Record(bob.uid, "dev-b", 10).dump(), bob.token).status, 200);
  }
  int Status(const std::string& method, const std::string& target, const std::string& body, const Player& who) {
    return server.Call(method, target, body, who.token).status;
  }

  TestServer server;
  Player alice, bob;
};

TEST_P(DefaultRulesTest, PlayersAreFoundOnlyByEqualToLookups) {
  std::string base = "/Users.json?orderBy=";
  for (const char* child : {"DeviceId", "UserId", "FbId", "AppleId"})
    EXPECT_EQ(Status("GET", base + Q("\"" + std::string(child) + "\"") + "&equalTo=" + Q("\"dev-b\""), "", alice), 200) << child;
  auto found = server.Call("GET", base + Q("\"DeviceId\"") + "&equalTo=" + Q("\"dev-b\""), "", alice.token);
  json stored = Record(bob.uid, "dev-b", 10);
  stored.erase("Email");  // null members are not kept
  EXPECT_EQ(Json(found), json({{bob.uid, stored}}));
  EXPECT_EQ(Status("GET", "/Users.json", "", alice), 401) << "no listing of all players";
  EXPECT_EQ(Status("GET", base + Q("\"DeviceId\"") + "&startAt=" + Q("\"a\""), "", alice), 401);
  EXPECT_EQ(Status("GET", base + Q("\"Coins\"") + "&equalTo=10", "", alice), 401);
  EXPECT_EQ(server.Call("GET", base + Q("\"DeviceId\"") + "&equalTo=" + Q("\"dev-b\"")).status, 401) << "signed-in players only";
  EXPECT_EQ(Status("GET", "/Users/" + alice.uid + ".json", "", alice), 200);
  EXPECT_EQ(Status("GET", "/Users/" + alice.uid + ".json", "", bob), 401);
}

TEST_P(DefaultRulesTest, NoPlayerWritesAnotherPlayersRecord) {
  std::string target = "/Users/" + bob.uid + ".json";
  json credited = Record(bob.uid, "dev-b", 160);
  credited["UpdateUser"] = true;
  EXPECT_EQ(Status("PUT", target, credited.dump(), alice), 401) << "not even the old invitation credit";
  EXPECT_EQ(Status("PATCH", target, R"({"Coins":1000000})", alice), 401);
  EXPECT_EQ(Status("PUT", "/Users/" + bob.uid + "/Coins.json", "1000000", alice), 401);
  EXPECT_EQ(Status("DELETE", target, "", alice), 401);
  EXPECT_EQ(Status("PUT", "/Users/nobody.json", credited.dump(), alice), 401) << "no new records for others";
  EXPECT_EQ(Json(server.Admin("GET", target))["Coins"], 10);
  EXPECT_EQ(Status("PUT", target, Record(bob.uid, "dev-b", 1).dump(), bob), 200) << "the owner writes freely";
  EXPECT_EQ(Status("PUT", "/Invitations/" + alice.uid + ".json", R"({"InvitedBy":"x"})", alice), 401)
      << "invitations are the server's own records";
}

TEST_P(DefaultRulesTest, OperatorPathsAndOwnNodes) {
  struct Case {
    std::string method, target, body;
    bool aliceMay;
  };
  std::string a = alice.uid, b = bob.uid;
  std::vector<Case> cases = {
      {"GET", "/Messages.json", "", true},
      {"PUT", "/Messages/1.json", R"({"Title":"x"})", false},
      {"GET", "/CustomDialogs.json", "", true},
      {"PUT", "/CustomDialogs/d.json", R"({"Title":"x"})", false},
      {"PUT", "/Reports/" + a + ".json", R"({"Desc":"bug"})", true},
      {"PUT", "/Reports/" + b + ".json", R"({"Desc":"bug"})", false},
      {"GET", "/Reports/" + a + ".json", "", false},
      {"PUT", "/UserItems/" + a + ".json", R"({"Items":[]})", true},
      {"GET", "/UserItems/" + a + ".json", "", true},
      {"GET", "/UserItems/" + b + ".json", "", false},
      {"PUT", "/UserLeaderboard/" + a + ".json", R"({"CombinedLevelCoins":5})", true},
      {"PUT", "/UserLeaderboard/" + b + ".json", R"({"CombinedLevelCoins":5})", false},
      {"PUT", "/VIPUserLeaderboard/" + a + ".json", R"({"CombinedLevelCoins":5})", true},
      {"GET", "/UserLeaderboard.json?orderBy=" + Q("\"CombinedLevelCoins\"") + "&limitToLast=5", "", true},
      {"PUT", "/LevelLeaderboard/12/" + a + ".json", R"({"CompleteTime":9.5})", true},
      {"PUT", "/LevelLeaderboard/12/" + b + ".json", R"({"CompleteTime":9.5})", false},
      {"GET", "/LevelLeaderboard/12.json?orderBy=" + Q("\"CompleteTime\"") + "&limitToLast=3", "", true},
      {"PUT", "/Elsewhere.json", "1", false},
      {"GET", "/.json", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Status(c.method, c.target, c.body, alice), c.aliceMay ? 200 : 401) << c.method << " " << c.target;
    EXPECT_EQ(server.Admin(c.method, c.target, c.body).status, 200) << "operator " << c.method << " " << c.target;
  }
}

TEST_P(DefaultRulesTest, ExpiredOrForgedTokensAreRefused) {
  std::string key;
  std::string error;
  ASSERT_TRUE(ReadSecretFile(server.DataDir() + "/signing.key", &key, &error)) << error;
  TokenService instant(*server.Context().store, key, 0);
  std::string expired = instant.IssueIdToken(alice.uid);
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", expired).status, 401);
  TokenService otherKey(*server.Context().store, RandomHex(32), 3600);
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", otherKey.IssueIdToken(alice.uid)).status, 401);
  EXPECT_EQ(server.Call("GET", "/Messages.json?auth=" + alice.token).status, 200) << "the token also works as auth=";
}

INSTANTIATE_TEST_SUITE_P(Stores, DefaultRulesTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
