/*
 * Parses a rules text and, when a case table is given, replays its cases through the parsed rules,
 * printing a line for each problem. CheckRules first has ParseRules build the AccessRules, then
 * hands the table to RunCases. RunCases passes object entries to Decide, which turns an entry into
 * the path, query or writes the rules take and returns their answer. The table's data stands in
 * for the store through TableReader, and no case changes it, so cases do not affect one another.
 */
#include "server/rules/rules_check.h"

#include <chrono>

#include "server/db/bounded_json.h"
#include "server/db/tree_query.h"
#include "server/rules/access_rules.h"
#include "server/rules/json_positions.h"

namespace server {

namespace {

// The data of a case table, read as the rules would read the store.
class TableReader : public DataReader {
 public:
  // Keeps a reference, not a copy: the data must outlive the reader.
  explicit TableReader(const json& root) : root_(root) {}
  const json& ValueAt(const Segments& path) override {
    const json* node = Descend(root_, path);
    return node ? *node : null_;
  }

 private:
  const json& root_;
  // ValueAt returns a reference, so the null for an absent path has to be an object that lives as
  // long as the reader.
  json null_;
};

std::string Place(const std::string& name, const std::string& text, size_t offset) {
  TextPosition position = PositionOf(text, offset);
  return name + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": ";
}

// Returns nullptr after printing the reason. Depth, JSON syntax and the rules themselves are told
// apart because each locates its problem differently.
std::unique_ptr<AccessRules> ParseRules(const std::string& name, const std::string& text, std::ostream& out) {
  json document;
  JsonProblem shape = ParseBoundedJson(text, kMaxRulesDepth, &document);
  if (shape == JsonProblem::kTooDeep) {
    out << name << ": nests deeper than " << kMaxRulesDepth << " levels\n";
    return nullptr;
  }
  if (shape == JsonProblem::kSyntax) {
    // The bounded parser reports only the kind of problem, so the text is parsed again for the
    // exception's position. Its byte count starts at 1, so byte 5 means offset 4; 0 stays 0.
    try {
      (void)json::parse(text);
    } catch (const json::parse_error& e) {
      out << Place(name, text, e.byte > 0 ? e.byte - 1 : 0) << "not JSON: " << e.what() << "\n";
    }
    return nullptr;
  }
  std::string error;
  RuleProblem problem;
  auto rules = AccessRules::Parse(document, &error, &problem);
  if (rules) return rules;
  // The keys of a problem are relative to the "rules" member, so that name goes in front. If the
  // value cannot be found, the place falls back to the start of the text. With a value at offset
  // 40 and expressionAt 3, the spot is 40 + 1 + 3 = 44.
  std::vector<std::string> keys = {"rules"};
  keys.insert(keys.end(), problem.keys.begin(), problem.keys.end());
  size_t offset = 0;
  if (!FindValue(text, keys, &offset)) offset = 0;
  // Within an expression: past its opening quote (escapes before the spot would shift it).
  if (problem.expressionAt != std::string::npos) offset += 1 + problem.expressionAt;
  out << Place(name, text, offset) << error << "\n";
  return nullptr;
}

bool PathOf(const json& text, Segments* path) {
  std::string error;
  return text.is_string() && ParsePath(text.get<std::string>(), path, &error);
}

// The query parameters of a case as a request would carry them (each value JSON-encoded).
bool QueryOf(const json& query, json* object) {
  if (query.is_null()) {
    *object = nullptr;
    return true;
  }
  if (!query.is_object()) return false;
  std::map<std::string, std::string> params;
  // dump() keeps the quotes of a string: the text abc becomes "abc" with quotes, while 5 stays 5.
  for (const auto& [name, value] : query.items()) params[name] = value.dump();
  QuerySpec spec;
  std::string error;
  if (!ParseQuerySpec(params, &spec, &error)) return false;
  *object = spec.IsQuery() ? RuleQueryObject(spec) : json(nullptr);
  return true;
}

// The writes a case makes: a PUT or DELETE of one node, or a PATCH of its children.
bool WritesOf(const json& entry, const Segments& path, std::vector<WriteOp>* ops) {
  if (entry.contains("delete")) {
    ops->push_back(WriteOp{path, nullptr});
    return true;
  }
  // A missing value reads as null, so a "write" without one makes the same operation as a
  // "delete".
  json value = entry.value("value", json());
  if (entry.contains("write")) {
    ops->push_back(WriteOp{path, value});
    return true;
  }
  if (!value.is_object()) return false;
  for (const auto& [key, child] : value.items()) {
    Segments below;
    std::string error;
    // A patch key may itself be a path: "a/b" under /Users/u1 writes /Users/u1/a/b. An empty path
    // is refused because it would name the patched node itself.
    if (!ParsePath(key, &below, &error) || below.empty()) return false;
    ops->push_back(WriteOp{Concat(path, below), child});
  }
  return true;
}

// Runs one case; its answer (allowed or not), or false in *valid when the case is malformed.
bool Decide(const AccessRules& rules, const json& entry, const json& data, bool* valid) {
  TableReader reader(data);
  json auth = entry.value("auth", json());
  // Without "now" the clock is used, in milliseconds; a case on a rule that depends on time needs
  // its own value to give the same answer on each run.
  int64_t now = entry.value("now", std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch()).count());
  // "read" is looked for first, so an entry that also names a write is judged as a read. Each
  // break leads to the end, where the case is marked malformed.
  for (const char* kind : {"read", "write", "patch", "delete"}) {
    if (!entry.contains(kind)) continue;
    Segments path;
    if (!PathOf(entry[kind], &path)) break;
    if (std::string(kind) == "read") {
      json query;
      if (!QueryOf(entry.value("query", json()), &query)) break;
      *valid = true;
      return rules.CanRead(path, auth, query, reader, now);
    }
    std::vector<WriteOp> ops;
    if (!WritesOf(entry, path, &ops)) break;
    *valid = true;
    return rules.CanWrite(ops, auth, reader, now);
  }
  *valid = false;
  return false;
}

void RunCases(const AccessRules& rules, const std::string& name, const json& table, RulesCheck* check,
              std::ostream& out) {
  json data = table.value("data", json::object());
  const json& cases = table["cases"];
  for (size_t i = 0; i < cases.size(); ++i) {
    const json& entry = cases[i];
    std::string label = "case " + std::to_string(i + 1) +
                        (entry.is_object() && entry.contains("name") ? " (" + entry["name"].dump() + ")" : "");
    // An entry that is not an object never reaches Decide; valid stays false and it counts as
    // failed.
    bool valid = false;
    bool allowed = entry.is_object() && Decide(rules, entry, data, &valid);
    ++check->cases;
    if (!valid || !entry["allow"].is_boolean()) {
      ++check->failed;
      out << name << ": " << label << ": needs one of read, write, patch, delete with a valid path (and query or "
          << "value), and \"allow\": true or false\n";
    } else if (allowed != entry["allow"].get<bool>()) {
      ++check->failed;
      out << name << ": " << label << ": expected " << (allowed ? "deny" : "allow") << ", the rules "
          << (allowed ? "allow" : "deny") << "\n";
    }
  }
}

}  // namespace

// When the rules or the table cannot be read, parsed is false but failed is still 0, so a caller
// must look at both.
RulesCheck CheckRules(const std::string& rulesName, const std::string& rulesText, const std::string& casesName,
                      const std::string& casesText, std::ostream& out) {
  RulesCheck check;
  auto rules = ParseRules(rulesName, rulesText, out);
  if (!rules) return check;
  if (casesText.empty()) {
    check.parsed = true;
    return check;
  }
  json table;
  if (ParseBoundedJson(casesText, kMaxRulesDepth, &table) != JsonProblem::kNone || !table.is_object() ||
      !table.contains("cases") || !table["cases"].is_array()) {
    out << casesName << ": must be a JSON object {\"data\":{...}, \"cases\":[...]}\n";
    return check;
  }
  check.parsed = true;
  RunCases(*rules, casesName, table, &check, out);
  return check;
}

}  // namespace server
