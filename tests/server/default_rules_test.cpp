// The default access rules as players meet them over HTTP.
#include <gtest/gtest.h>

#include "server/auth/secret_files.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// A player record in the game's JSON form (null text fields are not kept).
json Record(const Player& who, double coins) {
  // A player signed up without a device gets a null here. Both branches are json values, since the
  // conditional needs one type for the two.
  json device = who.deviceId.empty() ? json(nullptr) : json(who.deviceId);
  return json{{"DeviceId", device},       {"UserId", who.uid},   {"Email", nullptr},    {"FbId", nullptr},
              {"AppleId", nullptr},       {"PhotoUrl", nullptr}, {"Username", "Dana"},  {"NoAds", false},
              {"Coins", coins},           {"CurrentLevel", 3},   {"DailyLevelTime", 0.0}, {"DailyLevelNum", 0},
              {"UpdateUser", false},      {"IsVIP", false},      {"VIPLevelNum", 0},    {"BlockUser", false},
              {"WasInvited", false},      {"IsFacebookLiked", false}, {"IsRatedStore", false},
              {"IsFollowInstagram", false}};
}

// Gives the record as a read returns it, without its nulls. erase returns the iterator after the
// removed member, so that branch must not step on as well. Top-level members alone are looked at,
// which is enough for the flat record above.
json Stored(json record) {
  for (auto it = record.begin(); it != record.end();) it = it->is_null() ? record.erase(it) : std::next(it);
  return record;
}

// Each test starts with its own server and two signed-up players, alice with 40 coins and bob with
// 10, who saved their records themselves. Later checks compare balances with these figures. Status
// speaks as a player and is bound by the rules; server.Admin speaks as the operator.
class DefaultRulesTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  DefaultRulesTest() : server(GetParam()) {}
  void SetUp() override {
    ASSERT_TRUE(server.Ok());
    alice = server.SignUp();
    bob = server.SignUp();
    ASSERT_EQ(Status("PUT", "/Users/" + alice.uid + ".json", Record(alice, 40).dump(), alice), 200);
    ASSERT_EQ(Status("PUT", "/Users/" + bob.uid + ".json", Record(bob, 10).dump(), bob), 200);
  }
  int Status(const std::string& method, const std::string& target, const std::string& body, const Player& who) {
    return server.Call(method, target, body, who.token).status;
  }
  static std::string Lookup(const std::string& child, const std::string& value) {
    // dump() gives the value its JSON quotes, since equalTo takes a JSON literal and not bare
    // text.
    return "/Users.json?orderBy=" + Q("\"" + child + "\"") + "&equalTo=" + Q(json(value).dump());
  }

  TestServer server;
  Player alice, bob;
};

TEST_P(DefaultRulesTest, LookupsAnswerOnlyTheCallersOwnRecords) {
  auto found = server.Call("GET", Lookup("DeviceId", alice.deviceId), "", alice.token);
  EXPECT_EQ(Json(found), json({{alice.uid, Stored(Record(alice, 40))}}));
  EXPECT_EQ(Status("GET", Lookup("UserId", alice.uid), "", alice), 200);
  // uids are public in invitation links, device ids must stay a player's own.
  EXPECT_EQ(Status("GET", Lookup("UserId", bob.uid), "", alice), 401);
  EXPECT_EQ(Status("GET", Lookup("DeviceId", bob.deviceId), "", alice), 401);
  // No record holds fb-1 here, and still the answer is 401 rather than an empty result: the query
  // is judged by the id it asks for, not by what it finds.
  EXPECT_EQ(Status("GET", Lookup("FbId", "fb-1"), "", alice), 401) << "no identity verified for alice";
  EXPECT_EQ(Status("GET", Lookup("AppleId", "ap-1"), "", alice), 401);
  EXPECT_EQ(Status("GET", "/Users.json", "", alice), 401) << "no listing of all players";
  // A range over DeviceId could run across other players' devices, so it is refused where equality
  // with one's own id is accepted.
  EXPECT_EQ(Status("GET", "/Users.json?orderBy=" + Q("\"DeviceId\"") + "&startAt=" + Q("\"a\""), "", alice), 401);
  EXPECT_EQ(server.Call("GET", Lookup("DeviceId", alice.deviceId)).status, 401) << "signed-in players only";
  EXPECT_EQ(Status("GET", "/Users/" + alice.uid + ".json", "", alice), 200);
  EXPECT_EQ(Status("GET", "/Users/" + alice.uid + ".json", "", bob), 401);
}

TEST_P(DefaultRulesTest, ARecordCarriesOnlyItsOwnersDeviceId) {
  json stolen = Record(alice, 40);
  stolen["DeviceId"] = bob.deviceId;
  EXPECT_EQ(Status("PUT", "/Users/" + alice.uid + ".json", stolen.dump(), alice), 401);
  EXPECT_EQ(Status("PATCH", "/Users/" + alice.uid + ".json", json{{"DeviceId", bob.deviceId}}.dump(), alice), 401);
  // Neither refused write left a second record under bob's device; the one found is his own from
  // SetUp.
  EXPECT_EQ(Json(server.Admin("GET", Lookup("DeviceId", bob.deviceId))).size(), 1u) << "bob's device finds one record";

  // Signs up without a device id. The empty deviceId of unbound makes Record write null, which is
  // accepted, while a named device is refused below because this account has none to match.
  auto answer = Json(server.Call("POST", "/v1/accounts:signUp", "{}"));
  Player unbound{answer["localId"], answer["idToken"], "", ""};
  EXPECT_EQ(Status("PUT", "/Users/" + unbound.uid + ".json", Record(unbound, 5).dump(), unbound), 200)
      << "an account without a device keeps a record without one";
  json claimed = Record(unbound, 5);
  claimed["DeviceId"] = "any-device";
  EXPECT_EQ(Status("PUT", "/Users/" + unbound.uid + ".json", claimed.dump(), unbound), 401);
  EXPECT_EQ(server.Call("POST", "/v1/accounts:signUp", R"({"deviceId":"bad id!"})").status, 400);
}

// A reinstall signs up anew on the same device: the new account reaches the old record, and
// every node of its player key, to read and to save. No other account does.
TEST_P(DefaultRulesTest, AReinstallReachesItsOldRecordAndNoOneElseDoes) {
  // Same device, new uid: access goes by the device and not by the account that first wrote the
  // record. The writes below still use alice's uid in the path and in UserId.
  Player reinstalled = server.SignUp(alice.deviceId);
  auto found = server.Call("GET", Lookup("DeviceId", alice.deviceId), "", reinstalled.token);
  ASSERT_EQ(found.status, 200);
  EXPECT_TRUE(Json(found).contains(alice.uid));
  std::string record = "/Users/" + alice.uid + ".json";
  EXPECT_EQ(Status("PUT", record, Record(alice, 90).dump(), reinstalled), 200);
  EXPECT_EQ(Status("PUT", "/UserItems/" + alice.uid + ".json", R"({"Items":[]})", reinstalled), 200);
  EXPECT_EQ(Status("PUT", "/UserLeaderboard/" + alice.uid + ".json", R"({"CombinedLevelCoins":3.5})", reinstalled), 200);
  EXPECT_EQ(Status("PUT", "/LevelLeaderboard/4/" + alice.uid + ".json", R"({"CompleteTime":12.5})", reinstalled), 200);

  Player mallory = server.SignUp();
  EXPECT_EQ(Status("GET", record, "", mallory), 401);
  EXPECT_EQ(Status("PUT", record, Record(alice, 1).dump(), mallory), 401);
  EXPECT_EQ(Status("PUT", "/UserItems/" + alice.uid + ".json", R"({"Items":[]})", mallory), 401);
  // 90 is what the reinstalled account saved; 1 would mean that mallory's write got in.
  EXPECT_EQ(Json(server.Admin("GET", record))["Coins"], 90);
}

TEST_P(DefaultRulesTest, EveryFieldOfTheRecordHoldsItsKindAndBounds) {
  struct Case {
    std::string field;
    json value;
  };
  // Each value replaces one field of a record that is otherwise accepted, so a 401 can be laid to
  // that field. Several sit one past a bound: 1000000001 coins, level 10001, a name of 65 letters.
  // Others have the wrong kind, and nothing is converted between true and 1 or between 3 and its
  // text. Hidden is a field the record does not have, and fb-1 is not verified for alice.
  std::vector<Case> refused = {
      {"Coins", 1e308},         {"Coins", -1e308},        {"Coins", "lots"},      {"Coins", -1},
      {"Coins", 1000000001},    {"CurrentLevel", 2.5},    {"CurrentLevel", -1},   {"CurrentLevel", 10001},
      {"CurrentLevel", "3"},    {"DailyLevelNum", 1e9},   {"VIPLevelNum", true},  {"Username", ""},
      {"Username", std::string(65, 'n')}, {"Username", 5}, {"UserId", "someone-else"}, {"Email", 7},
      {"Email", std::string(321, 'e')}, {"PhotoUrl", std::string(2049, 'p')}, {"NoAds", "yes"},
      {"IsVIP", 1},             {"DailyLevelTime", "today"}, {"FbId", "fb-1"},      {"AppleId", "ap-1"},
      {"Hidden", "stash"},
  };
  std::string target = "/Users/" + alice.uid + ".json";
  for (const auto& c : refused) {
    json record = Record(alice, 40);
    record[c.field] = c.value;
    EXPECT_EQ(Status("PUT", target, record.dump(), alice), 401) << c.field << " = " << c.value.dump();
    EXPECT_EQ(Status("PATCH", target, json{{c.field, c.value}}.dump(), alice), 401) << "patch " << c.field;
  }
  EXPECT_EQ(Status("PUT", target, "5", alice), 401) << "a record is an object";
  // The accepted side of the bounds: 1000000000 coins, level 10000 and 64 letters, each one less
  // than a value refused above.
  json best = Record(alice, 1000000000);
  best["CurrentLevel"] = 10000;
  best["Username"] = std::string(64, 'n');
  best["Email"] = "dana@example.org";
  EXPECT_EQ(Status("PUT", target, best.dump(), alice), 200) << "the bounds themselves are fine";
  EXPECT_EQ(Status("PUT", target, Record(alice, 75.5).dump(), alice), 200) << "coins are a float in the record";
}

TEST_P(DefaultRulesTest, LeaderboardsHoldOnlyPublicFieldsWithinBounds) {
  std::string board = "/UserLeaderboard/" + alice.uid + ".json";
  json entry{{"Username", "Dana"}, {"Level", 3}, {"Coins", 40.0}, {"CombinedLevelCoins", 3.0004}, {"PhotoURL", nullptr},
             {"IsVIP", false}};
  EXPECT_EQ(Status("PUT", board, entry.dump(), alice), 200);
  // Again one wrong field at a time. Other players may query this board, so even the caller's own
  // device id is kept off it.
  std::vector<std::pair<std::string, json>> refused = {
      {"CombinedLevelCoins", 1e308}, {"CombinedLevelCoins", -1}, {"Coins", "lots"}, {"Level", 1.5},
      {"Username", std::string(65, 'n')}, {"DeviceId", alice.deviceId}, {"IsVIP", "no"}};
  for (const auto& [field, value] : refused) {
    json bad = entry;
    bad[field] = value;
    EXPECT_EQ(Status("PUT", board, bad.dump(), alice), 401) << field << " = " << value.dump();
    EXPECT_EQ(Status("PUT", "/VIPUserLeaderboard/" + alice.uid + ".json", bad.dump(), alice), 401) << field;
  }
  // This board has its own set of fields: CompleteTime and CreatedAt are taken here, while Coins,
  // fine on the board above, is refused.
  std::string level = "/LevelLeaderboard/12/" + alice.uid + ".json";
  EXPECT_EQ(Status("PUT", level, R"({"Username":"Dana","CompleteTime":9.5,"CreatedAt":1.7e12})", alice), 200);
  for (const char* bad : {R"({"CompleteTime":-1})", R"({"CompleteTime":"fast"})", R"({"CompleteTime":1,"Coins":5})"})
    EXPECT_EQ(Status("PUT", level, bad, alice), 401) << bad;
}

TEST_P(DefaultRulesTest, NoPlayerWritesAnotherPlayersRecord) {
  std::string target = "/Users/" + bob.uid + ".json";
  json credited = Record(bob, 160);
  credited["UpdateUser"] = true;
  EXPECT_EQ(Status("PUT", target, credited.dump(), alice), 401) << "not even the old invitation credit";
  EXPECT_EQ(Status("PATCH", target, R"({"Coins":1000000})", alice), 401);
  // The path reaches past the record to one field, so the refusal has to hold for writes below the
  // record too.
  EXPECT_EQ(Status("PUT", "/Users/" + bob.uid + "/Coins.json", "1000000", alice), 401);
  EXPECT_EQ(Status("DELETE", target, "", alice), 401);
  EXPECT_EQ(Status("PUT", "/Users/nobody.json", credited.dump(), alice), 401) << "no new records for others";
  // Still the balance from SetUp, so none of the refused writes took effect. It has to be read
  // before bob's own write sets 1.
  EXPECT_EQ(Json(server.Admin("GET", target))["Coins"], 10);
  EXPECT_EQ(Status("PUT", target, Record(bob, 1).dump(), bob), 200) << "the owner writes freely";
  EXPECT_EQ(Status("PUT", "/Invitations/" + alice.uid + ".json", R"({"InvitedBy":"x"})", alice), 401)
      << "invitations are the server's own records";
}

TEST_P(DefaultRulesTest, IdentitiesCountOnlyOnceVerifiedForTheCaller) {
  const std::string mine = "/Users/" + alice.uid + ".json", bobs = "/Users/" + bob.uid + ".json";
  // Builds a full record with a single identity field set. It keeps that player's own DeviceId and
  // UserId, so the identity is the one thing in question.
  auto linked = [&](const Player& whose, const char* field, const char* id) {
    json record = Record(whose, 40);
    record[field] = id;
    return record.dump();
  };
  EXPECT_EQ(Status("PUT", mine, linked(alice, "FbId", "fb-1"), alice), 401) << "an unverified Facebook id";
  EXPECT_EQ(Status("PUT", mine, linked(alice, "AppleId", "apple-1"), alice), 401) << "an unverified Apple id";
  EXPECT_EQ(Status("GET", Lookup("FbId", "fb-1"), "", alice), 401);

  // Plays the part of a completed verification: FbId is held against this node, which alice can
  // neither read nor write herself.
  ASSERT_EQ(server.Admin("PUT", "/VerifiedIdentities/" + alice.uid + ".json", R"({"FbId":"fb-1"})").status, 200);
  EXPECT_EQ(Status("PUT", mine, linked(alice, "FbId", "fb-2"), alice), 401) << "another Facebook id";
  EXPECT_EQ(Status("PUT", mine, linked(alice, "FbId", "fb-1"), alice), 200);
  EXPECT_EQ(Status("GET", Lookup("FbId", "fb-1"), "", alice), 200);
  EXPECT_EQ(Status("GET", Lookup("FbId", "fb-2"), "", alice), 401);
  EXPECT_EQ(Status("GET", "/VerifiedIdentities/" + alice.uid + ".json", "", alice), 401) << "only the server writes them";
  EXPECT_EQ(Status("PUT", "/VerifiedIdentities/" + alice.uid + ".json", R"({"FbId":"fb-2"})", alice), 401);

  // Bob's record is taken over or removed only when its identity is verified as Alice's.
  EXPECT_EQ(Status("PUT", bobs, linked(bob, "FbId", "fb-1"), alice), 401) << "Bob's record holds no such identity";
  ASSERT_EQ(server.Admin("PUT", bobs, linked(bob, "FbId", "fb-9")).status, 200);
  EXPECT_EQ(Status("DELETE", bobs, "", alice), 401) << "fb-9 is not Alice's";
  ASSERT_EQ(server.Admin("PUT", bobs, linked(bob, "FbId", "fb-1")).status, 200);
  // Carries alice's device and a null FbId but bob's UserId, which must match the key of the
  // record. The stored fb-1 lets this write through; from then on alice's device is what ties her
  // to the record.
  json takenOver = Record(alice, 90);
  takenOver["UserId"] = bob.uid;
  EXPECT_EQ(Status("PUT", bobs, takenOver.dump(), alice), 200) << "taken over with Alice's device";
  EXPECT_EQ(Status("DELETE", bobs, "", alice), 200) << "the record now carries Alice's device";
  // Puts back bob's device along with fb-1, so the last DELETE rests on the verified identity and
  // not on the device.
  ASSERT_EQ(server.Admin("PUT", bobs, linked(bob, "FbId", "fb-1")).status, 200);
  EXPECT_EQ(Status("DELETE", bobs, "", alice), 200);
}

// Each node of a player key and each leaderboard entry is written by its player alone (and by
// operators): another player and the signed-out may neither replace it nor remove it.
TEST_P(DefaultRulesTest, APlayersNodesAreWrittenByThemAlone) {
  struct Node {
    std::string path;
    json value;
    bool ownerWrites;
  };
  const std::string a = alice.uid;
  // The Users node comes first and ends with the operator's DELETE, so for the nodes after it
  // alice has no record, and her writes must still pass. The inner braces make json objects: a
  // list of pairs that start with a string is read as one.
  const Node nodes[] = {
      {"/Users/" + a, Record(alice, 40), true},
      {"/UserItems/" + a, {{"Items", json::array()}}, true},
      {"/Reports/" + a, {{"Desc", "bug"}}, true},
      {"/UserMessages/" + a, {{"7", {{"MessageId", 7}}}}, false},  // written by operators
      {"/UserLeaderboard/" + a, {{"CombinedLevelCoins", 5}}, true},
      {"/VIPUserLeaderboard/" + a, {{"CombinedLevelCoins", 5}}, true},
      {"/LevelLeaderboard/12/" + a, {{"CompleteTime", 9.5}}, true},
  };
  struct Caller {
    const char* who;
    std::string token;
    bool owner, operatorKey;
  };
  const Caller callers[] = {{"another player", bob.token, false, false},
                            {"the signed-out", "", false, false},
                            {"the owner", alice.token, true, false},
                            {"an operator", TestServer::kAdminKey, false, true}};
  for (const Node& node : nodes) {
    for (const Caller& caller : callers) {
      // UserMessages is the one node here where being the owner is not enough; its owner is
      // refused like a stranger.
      const bool allowed = caller.operatorKey || (caller.owner && node.ownerWrites);
      // PUT precedes DELETE so that an allowed removal finds a node. Copying into std::string
      // makes the comparison below look at the text; on plain char pointers it would compare
      // addresses.
      for (const std::string method : {"PUT", "DELETE"}) {
        const std::string body = method == "PUT" ? node.value.dump() : "";
        EXPECT_EQ(server.Call(method, node.path + ".json", body, caller.token).status, allowed ? 200 : 401)
            << caller.who << ": " << method << " " << node.path;
      }
    }
  }
}

TEST_P(DefaultRulesTest, OperatorPathsAndReads) {
  struct Case {
    std::string method, target, body;
    bool aliceMay;
  };
  std::string a = alice.uid, b = bob.uid;
  // Each case runs as alice and then as operator. A GET of a node not yet written is still 200, so
  // the status shows permission alone. A player may send a report, as the test before shows, but
  // not read it back.
  std::vector<Case> cases = {
      {"GET", "/Messages.json", "", true},
      {"PUT", "/Messages/1.json", R"({"Title":"x"})", false},
      {"GET", "/CustomDialogs.json", "", true},
      {"PUT", "/CustomDialogs/d.json", R"({"Title":"x"})", false},
      {"GET", "/Reports/" + a + ".json", "", false},
      {"GET", "/UserItems/" + a + ".json", "", true},
      {"GET", "/UserItems/" + b + ".json", "", false},
      {"GET", "/UserLeaderboard.json?orderBy=" + Q("\"CombinedLevelCoins\"") + "&limitToLast=5", "", true},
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
  // Takes the server's own key, so the token below differs from a good one in its lifetime: 0
  // where the next service has 3600.
  ASSERT_TRUE(ReadSecretFile(server.DataDir() + "/signing.key", &key, &error)) << error;
  TokenService instant(*server.Context().store, key, 0, 90);
  std::string expired = instant.IssueIdToken(Identity{alice.uid, "", "", "", "", 0});
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", expired).status, 401);
  // The opposite case: an ordinary lifetime of 3600 but a fresh random key, so the signature does
  // not match the server's.
  TokenService otherKey(*server.Context().store, RandomHex(32), 3600, 90);
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", otherKey.IssueIdToken(Identity{alice.uid, "", "", "", "", 0})).status, 401);
  EXPECT_EQ(server.Call("GET", "/Messages.json?auth=" + alice.token).status, 200) << "the token also works as auth=";
}

INSTANTIATE_TEST_SUITE_P(Stores, DefaultRulesTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

// The bounds are settings: an operator may hold records to tighter ones.
TEST(DefaultRuleBounds, FollowTheSettings) {
  // The callback changes the settings this server is built with: 500 and 40 in place of defaults
  // under which 1000000000 coins and level 10000 pass.
  TestServer server(StoreKind::kSqlite, "", "", 3600, [](Settings& settings) {
    settings.maxCoins = 500;
    settings.maxLevel = 40;
  });
  ASSERT_TRUE(server.Ok());
  Player dana = server.SignUp();
  std::string target = "/Users/" + dana.uid + ".json";
  json record = Record(dana, 500);
  EXPECT_EQ(server.Call("PUT", target, record.dump(), dana.token).status, 200);
  record["Coins"] = 501;
  EXPECT_EQ(server.Call("PUT", target, record.dump(), dana.token).status, 401);
  // Back to an accepted balance, so that level 41, one over the bound, is the sole cause of the
  // 401.
  record["Coins"] = 10;
  record["CurrentLevel"] = 41;
  EXPECT_EQ(server.Call("PUT", target, record.dump(), dana.token).status, 401);
}

}  // namespace
}  // namespace server::testing
