// The expression language of access rules: text is parsed once into a tree whose operators,
// names and methods are resolved to codes (and constant child paths split ahead), then
// evaluated against the auth record, wildcard values, the current and new data and the query
// of a read.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/db/tree_database.h"

namespace server {

using RuleVars = std::vector<std::pair<std::string, std::string>>;  // ("$uid", key), outermost first

// What an expression sees, borrowed from the caller for the length of one evaluation (null
// pointers read as null values and no variables).
struct RuleContext {
  const json* auth = nullptr;   // null, or {"uid":..., "provider":..., "deviceId":..., and verified identities}
  const RuleVars* vars = nullptr;
  int64_t now = 0;
  const json* query = nullptr;  // orderByChild, equalTo, ... (null members when absent)
  DataReader* data = nullptr;
  DataReader* newData = nullptr;  // nullptr for reads
  const Segments* path = nullptr;  // where the rule sits; nullptr for the root
};

class RuleExpression {
 public:
  // Parses `text`; nullptr with *error (and *errorAt, the offset in `text` where it went wrong,
  // when given) when it is not an expression of the language.
  static std::unique_ptr<RuleExpression> Parse(const std::string& text, std::string* error, size_t* errorAt = nullptr);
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
