// The expression language of access rules: parsing into a small tree and evaluating it against
// the auth record, wildcard values, the current and new data and the query of a read.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/db/tree_database.h"

namespace server {

struct RuleContext {
  json auth;                                  // null, or {"uid":...}
  std::map<std::string, std::string> vars;    // "$uid" -> key
  int64_t now = 0;
  json query;                                 // orderByChild, equalTo, ... (null members when absent)
  DataReader* data = nullptr;
  DataReader* newData = nullptr;              // nullptr for reads
  Segments path;                              // where the rule sits
};

class RuleExpression {
 public:
  // Parses `text`; nullptr with *error when it is not an expression of the language.
  static std::unique_ptr<RuleExpression> Parse(const std::string& text, std::string* error);
  static std::unique_ptr<RuleExpression> Constant(bool value);
  ~RuleExpression();

  // True only when the expression evaluates to the boolean true; evaluation errors give false.
  bool Allows(const RuleContext& context) const;

  struct Node;

 private:
  explicit RuleExpression(std::unique_ptr<Node> root);
  std::unique_ptr<Node> root_;
};

}  // namespace server
