// The rules expression language: what parses, what evaluates to true.
#include <gtest/gtest.h>

#include "server/rules/access_rules.h"
#include "server/rules/rule_expression.h"

namespace server {
namespace {

// Serves rule lookups from a JSON tree held in memory, so the rules can be tested without a store.
class MapReader : public DataReader {
 public:
  explicit MapReader(json root) : root_(std::move(root)) {}
  // A path that Descend cannot resolve reads as JSON null instead of failing. Either way the
  // result refers to a member, so it stays valid as long as the reader does.
  const json& ValueAt(const Segments& path) override {
    const json* node = Descend(root_, path);
    return node ? *node : null_;
  }

 private:
  json root_;
  json null_;
};

TEST(RuleExpression, EvaluatesAgainstAuthDataAndQuery) {
  MapReader data(json::parse(R"({"Users":{"u1":{"Coins":10,"Name":"Dana","Tags":{"a":1}}}})"));
  // The two trees differ only in Coins, 10 before and 160 after, so the gain is exactly 150. Tags
  // is the same subtree in both, which lets a case compare whole objects.
  MapReader newData(json::parse(R"({"Users":{"u1":{"Coins":160,"Name":"Dana","Tags":{"a":1}}}})"));
  json auth{{"uid", "u1"}};
  RuleVars vars{{"$uid", "u1"}};
  json query{{"orderByChild", "DeviceId"}, {"equalTo", "d1"}, {"limitToLast", nullptr}};
  Segments path{"Users", "u1"};
  // The context is built from the addresses of the locals above, so they must outlive every
  // evaluation. The 1000 is what `now` yields: 1000 = 142 * 7 + 6, hence `now % 7 == 6` below.
  RuleContext context{&auth, &vars, 1000, &query, &data, &newData, &path};
  struct Case {
    std::string text;
    bool result;
  };
  // Each text here has to parse, so a false result always comes from evaluation: type errors and
  // unknown variables deny, they do not make the text malformed. The case `10 + 150 >= 160` sits
  // exactly on the boundary and must still hold.
  std::vector<Case> cases = {
      {"true", true},
      {"auth != null && auth.uid == $uid", true},
      {"auth.uid === 'u2'", false},
      {"data.child('Coins').val() + 150 >= newData.child('Coins').val()", true},
      {"newData.child('Coins').val() - data.child('Coins').val() == 150", true},
      {"data.child('Tags').val() == newData.child('Tags').val()", true},
      {"data.child('Missing').exists()", false},
      {"!data.child('Missing').exists() && data.hasChild('Name')", true},
      {"data.parent().child('u1/Name').val() == \"Dana\"", true},
      {"data.child('Name').isString() && data.child('Coins').isNumber() && !data.child('Name').isBoolean()", true},
      {"query.orderByChild == 'DeviceId' && query.equalTo != null && query.limitToLast == null", true},
      {"now > 999 && now % 7 == 6 && 2 * 3 / 2 == 3 && -now < 0", true},
      {"data.child('Name').val().length == 4 && data.child('Name').val().beginsWith('Da')", true},
      {"'ab' + 'c' == 'abc' && 'abc'.contains('b') && 'b' > 'a'", true},
      {"(false || true) && !(true && false)", true},
      {"data.child('Name').val() > 5", false},     // comparing text with a number is an error
      {"auth.uid == 'u1' || data.val()", true},    // short-circuit skips the error
      {"data.val() || true", false},               // an error before || is still false
      {"$unknown == 'x'", false},
      {"data.child('Coins').val()", false},        // a number is not a grant
  };
  for (const auto& c : cases) {
    std::string error;
    auto expr = RuleExpression::Parse(c.text, &error);
    // This must be fatal, because the next line dereferences the expression.
    ASSERT_TRUE(expr) << c.text << ": " << error;
    EXPECT_EQ(expr->Allows(context), c.result) << c.text;
  }
}

TEST(RuleExpression, RefusesMalformedText) {
  // Several of these are sound as tokens and fail on meaning: an unknown name (`foo`, `vall`), a
  // wrong number of arguments to `child`, or a literal path containing a dot. Names and literal
  // paths are thus checked while parsing, not at the first evaluation.
  std::vector<std::string> texts = {"", "auth.uid ==", "(true", "true)", "foo == 1", "'open", "auth.", "1 2",
                                    "data.child('a'", "a = b", "#", "data.vall()", "data.child()",
                                    "data.child('a', 'b')", "data.child('a.b').exists()", "auth()"};
  // Nesting deep enough to exhaust a stack is refused while parsing.
  texts.push_back(std::string(100000, '!') + "true");
  // The parentheses balance, so depth is the only reason left to refuse this text.
  texts.push_back(std::string(100000, '(') + "true" + std::string(100000, ')'));
  for (const auto& text : texts) {
    std::string error;
    EXPECT_FALSE(RuleExpression::Parse(text, &error)) << text.substr(0, 40);
    EXPECT_FALSE(error.empty()) << text.substr(0, 40);
  }
  std::string error;
  size_t at = 0;
  // The offset counts from 0: `auth != null && ` takes 16 characters and `data.` five more, so
  // `vall` starts at 21.
  EXPECT_FALSE(RuleExpression::Parse("auth != null && data.vall()", &error, &at));
  EXPECT_EQ(error, "unknown method 'vall'");
  EXPECT_EQ(at, 21u) << "the offset of the unknown name";
}

TEST(AccessRules, ParsesIndexesAndNamesTheBrokenRule) {
  std::string error;
  auto rules = AccessRules::Parse(json::parse(AccessRules::DefaultRulesText()), &error);
  ASSERT_TRUE(rules) << error;
  std::vector<std::string> indexes;
  // Each index is flattened to "path child". Comparing vectors also fixes the order, and `$level`
  // stays in the path as a wildcard instead of a real key.
  for (const auto& def : rules->Indexes()) indexes.push_back(JoinPath(def.collection) + " " + def.child);
  EXPECT_EQ(indexes, (std::vector<std::string>{"/LevelLeaderboard/$level CompleteTime", "/UserLeaderboard CombinedLevelCoins",
                                               "/Users DeviceId", "/Users UserId", "/Users FbId", "/Users AppleId",
                                               "/VIPUserLeaderboard CombinedLevelCoins"}));
  EXPECT_FALSE(AccessRules::Parse(json::parse(R"({"rules":{"a":{".write":"auth.uid =="}}})"), &error));
  EXPECT_NE(error.find("/a/.write"), std::string::npos) << error;
  // The remaining refusals concern the tree and not an expression: a misspelled dotted key, two
  // wildcards at the same level, and a document without `rules` at the top.
  EXPECT_FALSE(AccessRules::Parse(json::parse(R"({"rules":{"a":{".reed":true}}})"), &error));
  EXPECT_FALSE(AccessRules::Parse(json::parse(R"({"rules":{"$a":{},"$b":{}}})"), &error));
  EXPECT_FALSE(AccessRules::Parse(json::parse(R"({"nothing":{}})"), &error));
}

TEST(AccessRules, GrantsCascadeAndValidateHoldsEverywhere) {
  std::string error;
  // The literal needs the `x` delimiter because the rule text itself contains `)"`, which would
  // end a plain raw string.
  auto rules = AccessRules::Parse(json::parse(R"x({"rules":{
    "open": {".write": true, "locked": {".write": false}},
    "checked": {".write": true, "$k": {".validate": "newData.isNumber()"}}
  }})x"), &error);
  ASSERT_TRUE(rules) << error;
  MapReader data(json::parse(R"({"checked":{"a":1}})"));
  // A default-constructed json is null, so these writes carry no signed-in user.
  json auth;
  auto can = [&](const std::string& path, json value) {
    Segments segments;
    ParsePath(path, &segments, &error);
    return rules->CanWrite({WriteOp{segments, std::move(value)}}, auth, data, 0);
  };
  EXPECT_TRUE(can("open/locked/x", 1)) << "a grant above cannot be taken back below";
  // No rule at or above this path grants the write, and without a grant it is refused.
  EXPECT_FALSE(can("other", 1));
  EXPECT_TRUE(can("checked/b", 2));
  // Writing is granted for all of `checked`, so this refusal and the two after it can only come
  // from `.validate`.
  EXPECT_FALSE(can("checked/b", "text"));
  EXPECT_FALSE(can("checked", json::parse(R"({"a":1,"b":"x"})"))) << "validation reaches below the write";
  EXPECT_FALSE(can("checked/a", nullptr)) << "validation also covers what a write removes";
}

}  // namespace
}  // namespace server
