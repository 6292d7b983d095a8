// libFuzzer target: rule expressions and rules files, parsed and evaluated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/db/bounded_json.h"
#include "server/rules/access_rules.h"
#include "server/rules/rule_expression.h"

namespace {
// The target below tries its input both as a rule expression and as a JSON rules document. This
// reader gives both the same stored object whatever the path, so the outcome depends on the input
// alone.
class FixedReader : public server::DataReader {
 public:
  const server::json& ValueAt(const server::Segments&) override { return value_; }

 private:
  server::json value_{{"a", 1}, {"b", "x"}};
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  FixedReader reader;
  if (auto expr = server::RuleExpression::Parse(text, &error)) {
    server::json auth{{"uid", "u1"}};
    server::json query{{"orderByChild", "DeviceId"}};
    server::RuleVars vars{{"$uid", "u1"}};
    // The context takes the addresses of these locals, so they must outlive the evaluation; one
    // reader fills both reader slots.
    server::RuleContext context{&auth, &vars, 0, &query, &reader, &reader, nullptr};
    (void)expr->Allows(context);
  }
  server::json document;
  // The depth bound turns away deeply nested text before AccessRules::Parse gets to walk it.
  if (server::ParseBoundedJson(text, server::kMaxRulesDepth, &document) == server::JsonProblem::kNone) {
    if (auto rules = server::AccessRules::Parse(document, &error)) {
      (void)rules->Indexes();
      (void)rules->CanRead({"Users", "u1"}, server::json{{"uid", "u1"}}, nullptr, reader, 0);
      (void)rules->CanWrite({server::WriteOp{{"Users", "u1"}, server::json{{"Coins", 1}}}}, nullptr, reader, 0);
    }
  }
  return 0;
}
