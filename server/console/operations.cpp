/*
 * Finds a named operation in the group tables, runs it and turns what it throws into a status with
 * a JSON error. The parameter readers below are what the operations use to check their input: they
 * throw Refusal, which passes up through the operation to RunOperation and becomes the answer. An
 * operation can therefore read its parameters in a straight line, as long as it does so before it
 * changes anything.
 */
#include "server/console/operations.h"

#include "server/db/tree_path.h"

namespace server::console {

namespace {

// A group's operations can be run by name only if its table is listed here. The first match wins,
// so a name must not be used in two groups.
const OperationDef* const kGroups[] = {kPlayerOperations,     kTuningOperations,  kReportOperations,
                                       kMessageOperations,    kRewardLinkOperations, kContentOperations,
                                       kStatsOperations,      kAuditOperations};

const OperationDef* Find(const std::string& name) {
  for (const OperationDef* group : kGroups) {
    for (const OperationDef* op = group; op->name; ++op)
      if (name == op->name) return op;
  }
  return nullptr;
}

// Marked noreturn so that the readers can end in a call to it without returning a value.
[[noreturn]] void Bad(const char* name, const std::string& why) { throw Refusal(400, std::string(name) + " " + why); }

}  // namespace

OperationResult RunOperation(ServerContext& context, const Actor& actor, const std::string& name,
                             const OperationInput& input) {
  const OperationDef* op = Find(name);
  if (!op) return {404, json{{"error", "Unknown operation: " + name}}};
  if (!input.params.is_object()) return {400, json{{"error", "Parameters must be a JSON object"}}};
  try {
    // Only these two kinds of exception become an answer; others pass on to the caller.
    return op->run(context, actor, input);
  } catch (const Refusal& refusal) {
    return {refusal.Status(), json{{"error", refusal.what()}}};
  } catch (const StoreError& e) {
    return {503, json{{"error", std::string("Store unavailable: ") + e.what()}}};
  }
}

std::string TextParam(const json& params, const char* name, size_t maxBytes, bool required) {
  auto it = params.find(name);
  if (it == params.end() || it->is_null()) {
    if (required) Bad(name, "is required");
    return "";
  }
  if (!it->is_string()) Bad(name, "must be text");
  const std::string& text = it->get_ref<const std::string&>();
  // The blank test applies to required text only. Optional text made of spaces is returned as it
  // is, and text is never trimmed.
  if (required && text.find_first_not_of(" \t\r\n") == std::string::npos) Bad(name, "must not be empty");
  if (text.size() > maxBytes) Bad(name, "is longer than " + std::to_string(maxBytes) + " bytes");
  return text;
}

// Takes a JSON integer or the same number as text, since a form or command line may give only
// text. A fraction such as 5.0 is refused, and both bounds are allowed values.
int64_t WholeParam(const json& params, const char* name, int64_t low, int64_t high) {
  auto it = params.find(name);
  if (it == params.end() || it->is_null()) Bad(name, "is required");
  int64_t value = 0;
  if (it->is_number_integer()) {
    value = it->get<int64_t>();
  } else if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    size_t used = 0;
    try {
      // stoll stops at the first character it cannot use, so `used` must equal the full length:
      // "12abc" uses 2 of 5 and is refused. Text without digits or beyond 64 bits throws, and is
      // refused through `used` being 0.
      value = std::stoll(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != text.size()) Bad(name, "must be a whole number");
  } else {
    Bad(name, "must be a whole number");
  }
  if (value < low || value > high) Bad(name, "must be from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

bool FlagParam(const json& params, const char* name, bool fallback) {
  auto it = params.find(name);
  if (it == params.end() || it->is_null()) return fallback;
  // Accepts a real boolean or exactly the texts "true" and "false"; 1, "yes" or "True" are
  // refused.
  if (it->is_boolean()) return it->get<bool>();
  if (*it == "true") return true;
  if (*it == "false") return false;
  Bad(name, "must be true or false");
}

std::string KeyParam(const json& params, const char* name) {
  std::string key = TextParam(params, name, kMaxKeyBytes);
  // CheckKey answers with the problem found, and empty text means the key is valid.
  std::string problem = CheckKey(key);
  if (!problem.empty()) Bad(name, "is not a valid key (" + problem + ")");
  return key;
}

}  // namespace server::console
