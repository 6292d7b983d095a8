// The database protocol over HTTP, run against SQLite and PostgreSQL alike.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Operator calls skip the rules; these rules only declare the indexes the queries need.
const char* kIndexRules = R"({"rules":{
  "Items": {".indexOn": ["score", "a/b", ".value"]},
  "Boards": {"$level": {".indexOn": "t"}}
}})";

// gtest builds a new fixture, and with it a new server, for each test and each store kind, so no
// test may count on nodes written by another. The helpers here send operator calls through
// server.Admin.
class DatabaseProtocolTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  DatabaseProtocolTest() : server(GetParam(), "", kIndexRules) {}
  // The ASSERT macros return from a void function, so this check cannot sit in the constructor. A
  // fatal failure here also keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(server.Ok()); }

  json Get(const std::string& target) { return Json(server.Admin("GET", target)); }
  void Put(const std::string& target, const std::string& body) {
    auto result = server.Admin("PUT", target, body);
    // This ASSERT returns from Put alone: the calling test goes on after a failed write, and later
    // failures may stem from it.
    ASSERT_EQ(result.status, 200) << result.body;
  }
  // Keys of an ordered answer, in the order they came.
  std::vector<std::string> Keys(const std::string& target) {
    auto result = server.Admin("GET", target);
    EXPECT_EQ(result.status, 200) << target << " " << result.body;
    // ordered_json keeps members in the order of the text, where plain json would sort them by
    // name and hide a wrong order. With exceptions off, a body that does not parse gives an empty
    // list, as null does.
    auto ordered = nlohmann::ordered_json::parse(result.body, nullptr, false);
    std::vector<std::string> keys;
    if (ordered.is_object())
      for (auto& [key, value] : ordered.items()) keys.push_back(key);
    return keys;
  }

  TestServer server;
};

TEST_P(DatabaseProtocolTest, WritesReadsAndRemovesNodes) {
  // The steps below keep changing this one node, so their order matters. The empty object is
  // stored as such, unlike the null members at the end of the test.
  Put("/a/b.json", R"({"c":1,"d":{"e":"x"},"list":[1,{"k":2}],"empty":{}})");
  EXPECT_EQ(Get("/a.json"), json::parse(R"({"b":{"c":1,"d":{"e":"x"},"list":[1,{"k":2}],"empty":{}}})"));
  EXPECT_EQ(Get("/a/b/d/e.json"), "x");
  EXPECT_EQ(Get("/a/b/list/1/k.json"), 2) << "reads reach into arrays";
  EXPECT_EQ(Get("/missing/node.json"), nullptr);

  // PATCH keys are paths below the target: d/f adds one member and leaves d/e alone, and the
  // answer echoes the body as sent.
  auto patch = server.Admin("PATCH", "/a/b.json", R"({"c":2,"d/f":true,"list/0":"zero"})");
  EXPECT_EQ(patch.status, 200);
  EXPECT_EQ(Json(patch), json::parse(R"({"c":2,"d/f":true,"list/0":"zero"})"));
  EXPECT_EQ(Get("/a/b/d.json"), json::parse(R"({"e":"x","f":true})"));
  EXPECT_EQ(Get("/a/b/list.json"), json::parse(R"({"0":"zero","1":{"k":2}})")) << "a write beneath an array makes it an object";

  Put("/a/b/c/deeper.json", "5");
  EXPECT_EQ(Get("/a/b/c.json"), json::parse(R"({"deeper":5})")) << "a primitive becomes an object when written beneath";

  auto removed = server.Admin("DELETE", "/a/b/d.json");
  EXPECT_EQ(removed.status, 200);
  EXPECT_EQ(removed.body, "null");
  EXPECT_EQ(Get("/a/b/d.json"), nullptr);
  // d is already gone, so these three nulls take the last children of b; b then goes, and a with
  // it.
  server.Admin("PATCH", "/a/b.json", R"({"c":null,"list":null,"empty":null})");
  EXPECT_EQ(Get("/a.json"), nullptr) << "removing the last child removes the empty parents";

  Put("/x.json", R"({"keep":1})");
  server.Admin("DELETE", "/x/keep/inside.json");
  EXPECT_EQ(Get("/x/keep.json"), 1) << "removing below a primitive leaves it alone";
  // About 9 KB of JSON in 200 members. Comparing the whole node after the patch shows the two
  // changes and also that the other 198 members came through untouched.
  json big = json::object();
  for (int i = 0; i < 200; ++i) big["k" + std::to_string(i)] = {{"text", std::string(20, 'a')}, {"n", i}};
  Put("/big.json", big.dump());
  server.Admin("PATCH", "/big.json", R"({"k7/n": -7, "k8": null})");
  big["k7"]["n"] = -7;
  big.erase("k8");
  EXPECT_EQ(Get("/big.json"), big) << "a node too large to keep in one row";
  Put("/n.json", R"({"gone": {"only": null}, "kept": {"a": null, "b": 2}})");
  EXPECT_EQ(Get("/n.json"), json::parse(R"({"kept": {"b": 2}})")) << "null members are not stored";
}

TEST_P(DatabaseProtocolTest, PrintAndPostAnswers) {
  auto silent = server.Admin("PUT", "/p.json?print=silent", R"({"v":1})");
  EXPECT_EQ(silent.status, 204);
  EXPECT_EQ(silent.body, "");
  auto pretty = server.Admin("GET", "/p.json?print=pretty");
  EXPECT_EQ(pretty.body, "{\n  \"v\": 1\n}");

  std::vector<std::string> created;
  for (int i = 0; i < 30; ++i) {
    auto posted = server.Admin("POST", "/log.json", std::to_string(i));
    ASSERT_EQ(posted.status, 200);
    std::string key = Json(posted)["name"];
    EXPECT_EQ(key.size(), 20u);
    created.push_back(key);
  }
  EXPECT_TRUE(std::is_sorted(created.begin(), created.end())) << "generated keys follow creation order";
  // Joins two orders: the last two by $key must be the last two posted, which needs the store to
  // order these keys as std::string compares them.
  EXPECT_EQ(Keys("/log.json?orderBy=" + Q("\"$key\"") + "&limitToLast=2"),
            (std::vector<std::string>{created[28], created[29]}));
  EXPECT_EQ(Get("/log/" + created[7] + ".json"), 7);
}

TEST_P(DatabaseProtocolTest, OrderedQueriesFollowTypeOrderRangesAndLimits) {
  // The score of n1 is null and so not stored; x keeps the node itself alive. It ranks with
  // missing, which has no score, and the tie is settled by key, as it is for p7 and p7b at 7.5.
  Put("/Items.json", R"({
    "n1": {"score": null, "x": 1}, "missing": {"other": 1}, "f": {"score": false}, "t": {"score": true},
    "m5": {"score": -5}, "p7": {"score": 7.5}, "p7b": {"score": 7.5}, "p10": {"score": 10},
    "sA": {"score": "A"}, "sb": {"score": "b"}, "obj": {"score": {"x": 1}}
  })");
  struct Case {
    std::string query;
    std::vector<std::string> keys;
  };
  std::string by = "orderBy=" + Q("\"score\"");
  // The first row is the full order: absent, false, true, numbers, strings, objects. Bounds cut
  // that one sequence, so startAt=0 drops the absent, the booleans and -5 but keeps strings and
  // objects unless endAt shuts them out. With endAt=7.5 seven keys remain, and limitToLast=3 takes
  // m5, p7 and p7b, still in ascending order.
  std::vector<Case> cases = {
      {by, {"missing", "n1", "f", "t", "m5", "p7", "p7b", "p10", "sA", "sb", "obj"}},
      {by + "&startAt=0", {"p7", "p7b", "p10", "sA", "sb", "obj"}},
      {by + "&startAt=0&endAt=10", {"p7", "p7b", "p10"}},
      {by + "&equalTo=7.5", {"p7", "p7b"}},
      {by + "&equalTo=" + Q("\"b\""), {"sb"}},
      {by + "&equalTo=true", {"t"}},
      {by + "&endAt=7.5&limitToLast=3", {"m5", "p7", "p7b"}},
      {by + "&startAt=-5&limitToFirst=2", {"m5", "p7"}},
      {by + "&startAt=" + Q("\"A\"") + "&endAt=" + Q("\"a\""), {"sA"}},
      {by + "&limitToLast=1", {"obj"}},
      {by + "&equalTo=99", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys("/Items.json?" + c.query), c.keys) << c.query;
}

TEST_P(DatabaseProtocolTest, IndexesFollowEveryKindOfWrite) {
  std::string top = "/Items.json?orderBy=" + Q("\"score\"") + "&startAt=0";
  Put("/Items/a.json", R"({"score": 3})");
  Put("/Items/b.json", R"({"score": 1})");
  EXPECT_EQ(Keys(top), (std::vector<std::string>{"b", "a"}));
  // b goes from 1 to 9, past a at 3. The write names a path below the child, yet it is the child's
  // entry that has to move.
  server.Admin("PATCH", "/Items.json", R"({"b/score": 9})");
  EXPECT_EQ(Keys(top), (std::vector<std::string>{"a", "b"})) << "a deep patch moves the entry";
  Put("/Items/a/score.json", "20");
  EXPECT_EQ(Keys(top), (std::vector<std::string>{"b", "a"}));
  server.Admin("DELETE", "/Items/b.json");
  EXPECT_EQ(Keys(top), (std::vector<std::string>{"a"}));
  server.Admin("DELETE", "/Items/a/score.json");
  EXPECT_EQ(Keys(top), (std::vector<std::string>{}));
  Put("/.json", R"({"Items": {"z": {"score": 1, "a": {"b": "deep"}}}})");
  EXPECT_EQ(Keys(top), (std::vector<std::string>{"z"})) << "a write at the root rebuilds the index";
  EXPECT_EQ(Keys("/Items.json?orderBy=" + Q("\"a/b\"") + "&equalTo=" + Q("\"deep\"")), (std::vector<std::string>{"z"}));

  Put("/Boards/12.json", R"({"u1": {"t": 30}, "u2": {"t": 12.5}, "u3": {"t": 40}})");
  Put("/Boards/13.json", R"({"u9": {"t": 1}})");
  // By t the order is u2 at 12.5, u1 at 30 and u3 at 40, so the last two are u1 and u3.
  EXPECT_EQ(Keys("/Boards/12.json?orderBy=" + Q("\"t\"") + "&limitToLast=2"), (std::vector<std::string>{"u1", "u3"}));
  // The new parent holds 13 alone, with u8 in place of u9, so a stale index entry would show up in
  // one of the two queries below.
  Put("/Boards.json", R"({"13": {"u8": {"t": 2}}})");
  EXPECT_EQ(Keys("/Boards/13.json?orderBy=" + Q("\"t\"")), (std::vector<std::string>{"u8"}));
  EXPECT_EQ(Keys("/Boards/12.json?orderBy=" + Q("\"t\"")), (std::vector<std::string>{})) << "replacing the parent dropped level 12";
}

TEST_P(DatabaseProtocolTest, ValueKeyAndShallowQueries) {
  Put("/Items.json", R"({"x": 3, "y": 1, "z": "s"})");
  EXPECT_EQ(Keys("/Items.json?orderBy=" + Q("\"$value\"")), (std::vector<std::string>{"y", "x", "z"}));
  // Integer keys come first, by number, so 9 precedes 10. 007 has leading zeros and counts as
  // text, sorted ahead of a. kIndexRules has nothing for k: ordering by $key needs no index.
  Put("/k.json", R"({"10": 1, "9": 1, "-1": 1, "a": 1, "b2": 1, "007": 1})");
  EXPECT_EQ(Keys("/k.json?orderBy=" + Q("\"$key\"")), (std::vector<std::string>{"-1", "9", "10", "007", "a", "b2"}));
  EXPECT_EQ(Keys("/k.json?orderBy=" + Q("\"$key\"") + "&startAt=" + Q("\"10\"") + "&limitToFirst=2"),
            (std::vector<std::string>{"10", "007"}));
  Put("/s.json", R"({"leaf": 5, "node": {"deep": {"x": 1}}})");
  EXPECT_EQ(Get("/s.json?shallow=true"), json::parse(R"({"leaf": 5, "node": true})"));
  EXPECT_EQ(Get("/s/leaf.json?shallow=true"), 5);
}

TEST_P(DatabaseProtocolTest, RejectsBadRequestsAndChangesNothing) {
  Put("/keep.json", R"({"v": 1})");
  std::string deep = "1";
  for (int i = 0; i < 33; ++i) deep = "{\"d\":" + deep + "}";
  struct Case {
    std::string method, target, body;
    int status;
    std::string error;
  };
  // Several bodies pair a good change, v set to 2, with a bad key. If part of one were applied,
  // the read after the loop would not give v as 1. The long key has 769 letters, one over the
  // bound, and %24 is a $ once decoded.
  std::vector<Case> cases = {
      {"PUT", "/keep.json", "{not json", 400, "Invalid JSON body"},
      {"PATCH", "/keep.json", "[1]", 400, "Invalid JSON body: PATCH needs an object"},
      {"GET", "/keep.json?orderBy=DeviceId", "", 400, "Invalid query parameter: orderBy"},
      {"GET", "/keep.json?orderBy=" + Q("\"v\"") + "&limitToFirst=0", "", 400, "Invalid query parameter: limitToFirst"},
      {"GET", "/keep.json?limitToFirst=1", "", 400, "orderBy must be defined when other query parameters are defined"},
      {"GET", "/keep.json?orderBy=" + Q("\"v\""), "", 400,
       "Index not defined, add \".indexOn\": \"v\", for path \"/keep\", to the rules"},
      {"GET", "/keep.json?shallow=true&orderBy=" + Q("\"$key\""), "", 400, "shallow cannot be combined with other query parameters"},
      {"PUT", "/keep/a%24b.json", "1", 400, "Invalid key: a$b"},
      {"PUT", "/keep.json", R"({"v": 2, "bad.key": 1})", 400, "Invalid key: bad.key"},
      {"PATCH", "/keep.json", R"({"v": 2, "w#": 1})", 400, "Invalid key: w#"},
      {"PATCH", "/keep.json", R"({"a": 1, "a/b": 2})", 400, "Invalid data: paths of one update must not overlap"},
      {"PUT", "/keep/" + std::string(769, 'k') + ".json", "1", 400, "Invalid key: longer than 768 bytes"},
      {"PUT", "/keep.json", deep, 400, "Data too deep"},
  };
  for (const auto& c : cases) {
    auto result = server.Admin(c.method, c.target, c.body);
    EXPECT_EQ(result.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(Json(result), json({{"error", c.error}})) << c.method << " " << c.target;
  }
  EXPECT_EQ(Get("/keep.json"), json::parse(R"({"v": 1})"));

  // 16 MiB of letters plus two quotes make 16777218 bytes of valid JSON, so size is the reason for
  // the refusal.
  auto big = server.Admin("PUT", "/keep.json", "\"" + std::string(16 * 1024 * 1024, 'x') + "\"");
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(Get("/keep.json"), json::parse(R"({"v": 1})"));
  EXPECT_EQ(server.Call("GET", "/keep.json", "", "not-a-token").status, 401);
}

// gtest appends the returned name to the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, DatabaseProtocolTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
