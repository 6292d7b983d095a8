// Access rules of the database: a tree of rule nodes with .read, .write, .validate and
// .indexOn, named children and one $wildcard child per node. Read and write grants cascade
// from the root; .validate must hold at every node a write changes.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/db/tree_database.h"
#include "server/rules/rule_expression.h"

namespace server {

// How deeply a rules document may nest: the data tree's depth with room for rule keys.
constexpr size_t kMaxRulesDepth = 64;

// The bounds the default rules hold player records and leaderboard entries to (settings).
struct RecordBounds {
  long long maxCoins = 1000000000;
  long long maxLevel = 10000;
  long long maxNameLength = 64;
};

// Where a rules document went wrong: the keys below "rules" leading to the rule, and for an
// expression the offset in its text.
struct RuleProblem {
  std::vector<std::string> keys;
  size_t expressionAt = std::string::npos;
};

class AccessRules {
 public:
  // Reads {"rules":{...}}; nullptr with *error naming the rule (and *problem locating it, when
  // given) when it does not parse.
  static std::unique_ptr<AccessRules> Parse(const json& document, std::string* error, RuleProblem* problem = nullptr);
  // The rules that apply when no rules file is given.
  static std::string DefaultRulesText(const RecordBounds& bounds = {});
  // The table of allow and deny cases the default rules (with the default bounds) pass.
  static std::string DefaultRulesCases();
  ~AccessRules();

  std::vector<IndexDef> Indexes() const;
  // The locations whose children are the nodes of a player key: those of a wildcard "$uid",
  // less that last key. The storage quota counts the bytes under them.
  std::vector<Segments> PlayerCollections() const;
  bool CanRead(const Segments& path, const json& auth, const json& query, DataReader& data, int64_t now) const;
  // All ops are checked together: newData shows the state after every op.
  bool CanWrite(const std::vector<WriteOp>& ops, const json& auth, DataReader& data, int64_t now) const;

  struct Node;

 private:
  AccessRules();
  std::unique_ptr<Node> root_;
};

// The `query` value rules see for a read with these query parameters.
struct QuerySpec;
json RuleQueryObject(const QuerySpec& spec);

}  // namespace server
