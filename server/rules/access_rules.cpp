/*
 * Compiles a JSON rules document into a tree of nodes and decides reads and writes by walking that
 * tree along a path. ParseNode and ParseMember call each other to build it, while ParseSpot keeps
 * the place for error messages. A read passes at the first read rule that allows it on the way
 * down. A write needs a write rule on the way for each operation, and the validate rules met on
 * the way and below must hold too. NewDataReader shows the rules the data as it would be after all
 * the writes together.
 */
#include "server/rules/access_rules.h"

#include <set>

#include "server/db/tree_query.h"

namespace server {

struct AccessRules::Node {
  std::unique_ptr<RuleExpression> read, write, validate;
  std::vector<std::string> indexOn;
  std::map<std::string, std::unique_ptr<Node>> children;
  std::string wildcardName;
  std::unique_ptr<Node> wildcard;
  bool validatesBelow = false;  // this node or one below has .validate

  // An exact name wins over the wildcard, and `var` is set only for the wildcard, which is how
  // callers know to bind a variable. With children "admin" and "$uid", "admin" leaves `var` empty
  // and "bob" sets it to "$uid".
  const Node* Child(const std::string& key, std::string* var) const {
    auto it = children.find(key);
    if (it != children.end()) return it->second.get();
    if (wildcard) {
      *var = wildcardName;
      return wildcard.get();
    }
    return nullptr;
  }
};

namespace {

using Node = AccessRules::Node;

// Where parsing is in the rules document, and where it went wrong.
struct ParseSpot {
  std::vector<std::string> keys;  // below "rules"
  RuleProblem* problem;
  std::string* error;

  std::string Where() const {
    std::string out;
    // Keys users, $uid and .read give "/users/$uid/.read".
    for (const auto& key : keys) out += "/" + key;
    return out.empty() ? "/" : out;
  }
  // Returns nullptr so that callers returning a unique_ptr can fail in one statement. The position
  // stays npos when the trouble is not inside an expression.
  std::nullptr_t Fail(const std::string& message, size_t expressionAt = std::string::npos) {
    *error = message;
    if (problem) *problem = RuleProblem{keys, expressionAt};
    return nullptr;
  }
  bool Refuse(const std::string& message) {
    Fail(message);
    return false;
  }
};

std::unique_ptr<RuleExpression> ParseRule(const json& value, ParseSpot& spot) {
  if (value.is_boolean()) return RuleExpression::Constant(value.get<bool>());
  if (!value.is_string()) return spot.Fail("rule " + spot.Where() + " must be a string or a boolean");
  std::string problem;
  size_t at = 0;
  auto expr = RuleExpression::Parse(value.get<std::string>(), &problem, &at);
  if (!expr) return spot.Fail("rule " + spot.Where() + ": " + problem, at);
  return expr;
}

bool ParseIndexOn(const json& value, Node& node, ParseSpot& spot) {
  // A single name is treated as a list of one.
  std::vector<json> items = value.is_array() ? std::vector<json>(value.begin(), value.end()) : std::vector<json>{value};
  for (const auto& item : items) {
    Segments segments;
    std::string problem;
    if (!item.is_string() || (item != ".value" && (!ParsePath(item.get<std::string>(), &segments, &problem) || segments.empty())))
      return spot.Refuse("rule " + spot.Where() + " must name children");
    // ".value" is kept as it stands because it is no path; any other entry has to parse to at
    // least one segment.
    node.indexOn.push_back(item == ".value" ? ".value" : JoinPath(segments).substr(1));
  }
  return true;
}

std::unique_ptr<Node> ParseNode(const json& value, ParseSpot& spot);

// One member of a rule node: a rule, an index, or a child node.
bool ParseMember(const std::string& key, const json& child, Node& node, ParseSpot& spot) {
  if (key == ".read" || key == ".write" || key == ".validate") {
    auto expr = ParseRule(child, spot);
    if (!expr) return false;
    (key == ".read" ? node.read : key == ".write" ? node.write : node.validate) = std::move(expr);
    return true;
  }
  if (key == ".indexOn") return ParseIndexOn(child, node, spot);
  // An empty key reads as a null character here and goes on to CheckKey.
  if (key[0] == '.') return spot.Refuse("unknown rule " + spot.Where());
  if (key[0] != '$') {
    std::string problem = CheckKey(key);
    if (!problem.empty()) return spot.Refuse("rule node " + spot.Where() + ": " + problem);
  } else if (node.wildcard) {
    // A node has one wildcard slot, so a second one would replace the first and drop its rules.
    return spot.Refuse("rule node " + spot.Where() + " is a second wildcard of its parent");
  }
  auto parsed = ParseNode(child, spot);
  if (!parsed) return false;
  if (key[0] == '$') {
    node.wildcardName = key;
    node.wildcard = std::move(parsed);
  } else {
    node.children[key] = std::move(parsed);
  }
  return true;
}

std::unique_ptr<Node> ParseNode(const json& value, ParseSpot& spot) {
  if (!value.is_object()) return spot.Fail("rule node " + spot.Where() + " must be an object");
  auto node = std::make_unique<Node>();
  for (const auto& [key, child] : value.items()) {
    // Pushed for the time of the member, so that messages name it. Fail copies the keys, so
    // popping after an error loses nothing.
    spot.keys.push_back(key);
    bool ok = ParseMember(key, child, *node, spot);
    spot.keys.pop_back();
    if (!ok) return nullptr;
  }
  // Worked out after the members are parsed, so the children's flags are final and the answer
  // rises from the leaves to the root.
  node->validatesBelow = node->validate != nullptr;
  for (const auto& [key, child] : node->children) node->validatesBelow |= child->validatesBelow;
  if (node->wildcard) node->validatesBelow |= node->wildcard->validatesBelow;
  return node;
}

// Wildcards stay in the path by name: an index on "score" under users/$uid gives the path users,
// $uid and the child score.
void CollectIndexes(const Node& node, const Segments& at, std::vector<IndexDef>* out) {
  for (const auto& child : node.indexOn) out->push_back(IndexDef{at, child});
  for (const auto& [key, child] : node.children) CollectIndexes(*child, Concat(at, {key}), out);
  if (node.wildcard) CollectIndexes(*node.wildcard, Concat(at, {node.wildcardName}), out);
}


// Records the path of each node whose wildcard is named exactly "$uid": users/$uid gives users.
// Other wildcards are walked through but not recorded.
void CollectPlayerCollections(const Node& node, const Segments& at, std::vector<Segments>* out) {
  for (const auto& [key, child] : node.children) CollectPlayerCollections(*child, Concat(at, {key}), out);
  if (!node.wildcard) return;
  if (node.wildcardName == "$uid") out->push_back(at);
  CollectPlayerCollections(*node.wildcard, Concat(at, {node.wildcardName}), out);
}

// Lays one write into a copy of the data, where null means delete.
void SetAt(json& target, const Segments& path, const json& value) {
  if (path.empty()) {
    target = value;
    return;
  }
  if (!target.is_object()) {
    // Deleting below a plain value changes nothing, while any other write turns that value into an
    // object.
    if (value.is_null()) return;
    target = json::object();
  }
  // Creates a null member when the key is absent; the erase below removes it again if nothing was
  // stored.
  json& child = target[path[0]];
  SetAt(child, Tail(path, 1), value);
  // Deleting a/b from {"a":{"b":1}} erases b, and then a as well because it became empty. An empty
  // object written on purpose stays.
  if (child.is_null() || (child.is_object() && child.empty() && !value.is_object())) target.erase(path[0]);
}

// Shared so that functions returning a reference have something to refer to when a value is
// absent.
const json kNull;

// Current data with the pending writes laid over it. Paths at or below a write answer from
// the written value itself; paths above one merge the writes into the current value once.
class NewDataReader : public DataReader {
 public:
  // Keeps references only, so the base reader and the operations must outlive it.
  NewDataReader(DataReader& base, const std::vector<WriteOp>& ops) : base_(base), ops_(ops) {}
  const json& ValueAt(const Segments& path) override {
    for (const auto& op : ops_) {
      if (IsPrefix(op.path, path)) {
        const json* found = Descend(op.value, path, op.path.size());
        // A write replaces everything below its path, so a child missing from the written value is
        // null, even if the current data has one.
        return found ? *found : kNull;
      }
    }
    for (const auto& [at, value] : merged_)
      if (*at == path) return *value;
    // A copy, so laying the writes over it leaves the base reader's data alone.
    json value = base_.ValueAt(path);
    for (const auto& op : ops_) {
      if (IsPrefix(path, op.path)) SetAt(value, Tail(op.path, path.size()), op.value);
    }
    merged_.emplace_back(std::make_unique<Segments>(path), std::make_unique<json>(std::move(value)));
    return *merged_.back().second;
  }

 private:
  DataReader& base_;
  const std::vector<WriteOp>& ops_;
  // The pointers keep each value at a fixed address while the vector grows, because references
  // returned earlier may still be in use.
  std::vector<std::pair<std::unique_ptr<Segments>, std::unique_ptr<json>>> merged_;
};

using Vars = RuleVars;

// What stays the same through the whole validation recursion, bundled to keep the calls short.
struct Walk {
  const json& auth;
  int64_t now;
  DataReader& data;
  DataReader& newData;
};

const json& Member(const json& value, const std::string& key) {
  if (!value.is_object()) return kNull;
  auto it = value.find(key);
  return it == value.end() ? kNull : *it;
}

bool ValidateTree(const Node& node, Segments& path, Vars& vars, const json& before, const json& after, const Walk& walk);

// Validates the child `key` of the node at `path` (which grows by the key for the while).
bool ValidateChild(const Node& node, const std::string& key, Segments& path, Vars& vars, const json& before,
                   const json& after, const Walk& walk) {
  std::string var;
  const Node* child = node.Child(key, &var);
  // A key without validate rules at or below its node passes without a visit, which saves walking
  // large values.
  if (!child || !child->validatesBelow) return true;
  // The variables and the path must match the node whose rule runs, so both grow here and shrink
  // again before the next sibling.
  if (!var.empty()) vars.emplace_back(var, key);
  path.push_back(key);
  bool ok = ValidateTree(*child, path, vars, Member(before, key), Member(after, key), walk);
  path.pop_back();
  if (!var.empty()) vars.pop_back();
  return ok;
}

// Every key present before or after the write, each once: those after, then those gone.
bool ValidateTree(const Node& node, Segments& path, Vars& vars, const json& before, const json& after, const Walk& walk) {
  if (before.is_null() && after.is_null()) return true;
  // Runs for a deletion too, when `after` is null, so a validate rule can refuse to let a value
  // go.
  if (node.validate) {
    RuleContext context{&walk.auth, &vars, walk.now, nullptr, &walk.data, &walk.newData, &path};
    if (!node.validate->Allows(context)) return false;
  }
  if (after.is_object()) {
    for (const auto& [key, value] : after.items())
      if (!ValidateChild(node, key, path, vars, before, after, walk)) return false;
  }
  if (before.is_object()) {
    // With {a, b} before and {b, c} after, the loop above visits b and c, and this one adds only
    // a.
    for (const auto& [key, value] : before.items()) {
      bool gone = !after.is_object() || !after.contains(key);
      if (gone && !ValidateChild(node, key, path, vars, before, after, walk)) return false;
    }
  }
  return true;
}

}  // namespace

AccessRules::AccessRules() = default;
AccessRules::~AccessRules() = default;

std::unique_ptr<AccessRules> AccessRules::Parse(const json& document, std::string* error, RuleProblem* problem) {
  // Cleared first, so a failure before any node is parsed carries no old position.
  if (problem) *problem = RuleProblem{};
  // The check for the key also guards the lookup below: operator[] on a const json requires the
  // key to exist.
  if (!document.is_object() || !document.contains("rules")) {
    *error = "rules must be an object {\"rules\":{...}}";
    return nullptr;
  }
  ParseSpot spot{{}, problem, error};
  auto root = ParseNode(document["rules"], spot);
  if (!root) return nullptr;
  auto rules = std::unique_ptr<AccessRules>(new AccessRules());
  rules->root_ = std::move(root);
  return rules;
}

std::vector<Segments> AccessRules::PlayerCollections() const {
  std::vector<Segments> out;
  CollectPlayerCollections(*root_, {}, &out);
  return out;
}

std::vector<IndexDef> AccessRules::Indexes() const {
  std::vector<IndexDef> out;
  CollectIndexes(*root_, {}, &out);
  return out;
}

bool AccessRules::CanRead(const Segments& path, const json& auth, const json& query, DataReader& data,
                          int64_t now) const {
  const Node* node = root_.get();
  Vars vars;
  // At each step `node` holds the rules for the first `depth` segments. Going down can only add
  // permission: a rule that denies does not undo one above, and running out of nodes ends in a
  // denial.
  for (size_t depth = 0; node; ++depth) {
    if (node->read) {
      Segments at(path.begin(), path.begin() + static_cast<long>(depth));
      // The query is passed only at the node being read; rules higher up get none.
      RuleContext context{&auth, &vars, now, depth == path.size() ? &query : nullptr, &data, nullptr, &at};
      if (node->read->Allows(context)) return true;
    }
    if (depth == path.size()) break;
    std::string var;
    node = node->Child(path[depth], &var);
    if (!var.empty()) vars.emplace_back(var, path[depth]);
  }
  return false;
}

bool AccessRules::CanWrite(const std::vector<WriteOp>& ops, const json& auth, DataReader& data, int64_t now) const {
  // One reader covers all the operations, so the rule for one write already sees the others as
  // done.
  NewDataReader newData(data, ops);
  Walk walk{auth, now, data, newData};
  for (const auto& op : ops) {
    // Validation reads the node and then its fields: the node first, so the fields come from memory.
    const json& before = root_->validatesBelow ? data.ValueAt(op.path) : kNull;
    const Node* node = root_.get();
    Vars vars;
    bool granted = false;
    size_t depth = 0;
    for (; node; ++depth) {
      Segments at(op.path.begin(), op.path.begin() + static_cast<long>(depth));
      RuleContext context{&auth, &vars, now, nullptr, &data, &newData, &at};
      // Once granted, further write rules are skipped, but the walk goes on because validate rules
      // on the way still have to hold.
      if (!granted && node->write && node->write->Allows(context)) granted = true;
      // Leaves before the target's own validate rule, which ValidateTree runs below together with
      // those of its children.
      if (depth == op.path.size()) break;
      if (node->validate && !node->validate->Allows(context)) return false;
      std::string var;
      node = node->Child(op.path[depth], &var);
      if (!var.empty()) vars.emplace_back(var, op.path[depth]);
    }
    if (!granted) return false;
    // A copy, because ValidateTree grows and shrinks it; `vars` already holds the wildcards bound
    // on the way here.
    Segments path = op.path;
    if (node && node->validatesBelow &&
        !ValidateTree(*node, path, vars, root_->validatesBelow ? before : data.ValueAt(op.path),
                      newData.ValueAt(op.path), walk))
      return false;
  }
  // An empty list of operations also ends here and is allowed.
  return true;
}

// Gives rules the query as an object with every key present, so an unset child, bound or limit
// reads as null. Ordering by child "score" with a first limit of 10 gives orderByChild "score",
// orderByKey false, limitToFirst 10 and limitToLast null.
json RuleQueryObject(const QuerySpec& spec) {
  // The bounds are held as JSON text, and json::parse throws on malformed text, so the spec must
  // already hold valid JSON.
  auto parsed = [](const std::optional<std::string>& text) { return text ? json::parse(*text) : json(nullptr); };
  return json{
      {"orderByChild", spec.order == QuerySpec::Order::kChild ? json(spec.child) : json(nullptr)},
      {"orderByKey", spec.order == QuerySpec::Order::kKey},
      {"orderByValue", spec.order == QuerySpec::Order::kValue},
      {"equalTo", parsed(spec.equalTo)},
      {"startAt", parsed(spec.startAt)},
      {"endAt", parsed(spec.endAt)},
      {"limitToFirst", spec.limitFirst > 0 ? json(spec.limitFirst) : json(nullptr)},
      {"limitToLast", spec.limitLast > 0 ? json(spec.limitLast) : json(nullptr)},
  };
}

}  // namespace server
