// libFuzzer target: rule expressions and rules files, parsed and evaluated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/rules/access_rules.h"
#include "server/rules/rule_expression.h"

namespace {
class EmptyReader : public server::DataReader {
 public:
  server::json ValueAt(const server::Segments&) override { return server::json{{"a", 1}, {"b", "x"}}; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  EmptyReader reader;
  if (auto expr = server::RuleExpression::Parse(text, &error)) {
    server::RuleContext context;
    context.auth = server::json{{"uid", "u1"}};
    context.vars = {{"$uid", "u1"}};
    context.data = &reader;
    context.newData = &reader;
    context.query = server::json{{"orderByChild", "DeviceId"}};
    (void)expr->Allows(context);
  }
  auto document = server::json::parse(text, nullptr, false);
  if (!document.is_discarded()) {
    if (auto rules = server::AccessRules::Parse(document, &error)) {
      (void)rules->Indexes();
      (void)rules->CanRead({"Users", "u1"}, server::json{{"uid", "u1"}}, nullptr, reader, 0);
      (void)rules->CanWrite({server::WriteOp{{"Users", "u1"}, server::json{{"Coins", 1}}}}, nullptr, reader, 0);
    }
  }
  return 0;
}
