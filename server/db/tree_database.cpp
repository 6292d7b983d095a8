#include "server/db/tree_database.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

namespace server {

namespace {

std::string Parent(const Segments& path) { return JoinPath(Segments(path.begin(), path.end() - 1)); }

Segments SplitChild(const std::string& child) {
  Segments out;
  std::string error;
  if (child[0] != '.') ParsePath(child, &out, &error);
  return out;
}

// Sizes are kept in steps of 128 bytes (rounded up): a record rewritten with a few digits more
// or less keeps its size entry, and the quota is as good for it.
SortKey SizeKey(size_t bytes) { return SortKey{3, static_cast<double>((bytes + 127) / 128 * 128), ""}; }

// The index entry of one child of a collection: the value it is ordered by, or its size.
SortKey IndexKey(const std::string& child, const json& item) {
  if (child == kBytesChild) return SizeKey(item.dump().size());
  const json* sorted = Descend(item, SplitChild(child));
  return SortKeyOf(sorted ? *sorted : json(nullptr));
}

bool SameSortKey(const SortKey& a, const SortKey& b) { return a.type == b.type && a.num == b.num && a.str == b.str; }

// The keys `depth` levels down in `value`: the player keys a write above their collection names.
void KeysAtDepth(const json& value, size_t depth, std::set<std::string>* keys) {
  if (!value.is_object()) return;
  for (const auto& [key, child] : value.items()) {
    if (depth == 0)
      keys->insert(key);
    else
      KeysAtDepth(child, depth - 1, keys);
  }
}


json ArrayAsObject(const json& array) {
  json out = json::object();
  for (size_t i = 0; i < array.size(); ++i) out[std::to_string(i)] = array[i];
  return out;
}

// Objects up to this size are kept whole in one row: a player record is one row, not twenty.
constexpr size_t kPackBytes = 2048;

// Writes `value` (not null, normalized) as rows at `path`; `text` is its JSON text.
void InsertTree(StoreTxn& txn, const std::string& path, const std::string& parent, const json& value,
                const std::string& text) {
  if (!value.is_object() || value.empty() || text.size() <= kPackBytes) return txn.PutRow(path, parent, text);
  txn.PutRow(path, parent, std::nullopt);
  for (const auto& [key, child] : value.items()) InsertTree(txn, ChildPath(path, key), path, child, child.dump());
}


// Turns a container kept in one row into an interior row with one row (or packed row) per child.
void Expand(StoreTxn& txn, const std::string& path, const std::string& parent, const json& container) {
  json object = container.is_array() ? ArrayAsObject(container) : container;
  txn.PutRow(path, parent, std::nullopt);
  for (const auto& [key, child] : object.items()) {
    if (!child.is_null()) InsertTree(txn, ChildPath(path, key), path, child, child.dump());
  }
}

bool IsFilledContainer(const json& value) { return (value.is_object() || value.is_array()) && !value.empty(); }

// Null members are absent; an object left without members by that is absent too. Objects and
// arrays written empty stay.
void Normalize(json& value) {
  if (!value.is_object() || value.empty()) return;
  for (auto it = value.begin(); it != value.end();) {
    Normalize(*it);
    it = it->is_null() ? value.erase(it) : std::next(it);
  }
  if (value.empty()) value = nullptr;
}

// The children of a node with their values when they are kept whole (interior ones: nullopt).
std::vector<std::pair<std::string, std::optional<json>>> Children(StoreTxn& txn, const Segments& path) {
  std::string base = JoinPath(path);
  std::vector<std::pair<std::string, std::optional<json>>> out;
  for (const auto& row : txn.ReadChildren(base)) {
    std::optional<json> value;
    if (row.value) value = json::parse(*row.value);
    out.emplace_back(row.path.substr(base.size() + 1), std::move(value));
  }
  if (out.empty()) {
    json value = ReadValue(txn, path);
    if (value.is_array()) value = ArrayAsObject(value);
    if (value.is_object())
      for (auto& [key, child] : value.items()) out.emplace_back(key, child);
  }
  return out;
}

bool MatchesPattern(const Segments& pattern, const Segments& path, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (pattern[i][0] != '$' && pattern[i] != path[i]) return false;
  }
  return true;
}

std::string CheckDepth(const json& value, size_t depth) {
  if (depth > kMaxDepth) return "Data too deep";
  if (value.is_object()) {
    for (const auto& [key, child] : value.items()) {
      std::string problem = CheckKey(key);
      if (!problem.empty()) return problem;
      problem = CheckDepth(child, depth + 1);
      if (!problem.empty()) return problem;
    }
  } else if (value.is_array()) {
    for (const auto& child : value) {
      std::string problem = CheckDepth(child, depth + 1);
      if (!problem.empty()) return problem;
    }
  }
  return "";
}

class TxnReader : public CachingReader {
 public:
  explicit TxnReader(StoreTxn& txn) : txn_(txn) {}

 protected:
  json Fetch(const Segments& path) override { return ReadValue(txn_, path); }

 private:
  StoreTxn& txn_;
};

const json kNull;

// What a write must hold to itself: the common part of its paths, at most two levels deep (one
// player's record, one level's board). A removal may also remove its emptied parents, so it
// holds the whole top-level node.
std::string LockScope(const std::vector<WriteOp>& ops) {
  Segments scope = ops.empty() ? Segments{} : ops[0].path;
  for (const auto& op : ops) {
    size_t common = 0;
    while (common < scope.size() && common < op.path.size() && scope[common] == op.path[common]) ++common;
    scope.resize(common);
    if (op.value.is_null()) scope.resize(std::min<size_t>(scope.size(), 1));
  }
  if (scope.size() > 2) scope.resize(2);
  return JoinPath(scope).substr(scope.empty() ? 0 : 1);
}

// The text of an answer object, member by member, values taken as the text they already are.
// Absent (null) children are left out.
class AnswerText {
 public:
  void Add(const std::string& key, const std::string& value) {
    if (value == "null") return;
    if (out_.size() > 1) out_ += ',';
    out_ += '"';
    for (char c : key) {  // keys hold no control characters: only these two need escapes
      if (c == '"' || c == '\\') out_ += '\\';
      out_ += c;
    }
    out_ += "\":";
    out_ += value;
  }
  std::string Take() {
    out_ += '}';
    return std::move(out_);
  }

 private:
  std::string out_ = "{";
};

}  // namespace

const json* Descend(const json& value, const Segments& path, size_t from) {
  const json* node = &value;
  for (size_t i = from; i < path.size(); ++i) {
    const std::string& key = path[i];
    if (node->is_object()) {
      auto it = node->find(key);
      if (it == node->end()) return nullptr;
      node = &*it;
    } else if (node->is_array()) {
      char* end = nullptr;
      unsigned long index = std::strtoul(key.c_str(), &end, 10);
      if (*end != '\0' || index >= node->size()) return nullptr;
      node = &(*node)[index];
    } else {
      return nullptr;
    }
  }
  return node;
}

std::string CheckValue(const Segments& path, const json& value) { return CheckDepth(value, path.size()); }

namespace {

// Puts `value` (normalized) at `path`, from its key number `at` on, inside `node`, as the store
// writes it: containers on the way become objects (an array keyed by index), a null removes
// what is there and takes away the objects it leaves empty; removing inside a primitive or an
// empty container changes nothing.
void PutInside(json& node, const Segments& path, size_t at, const json& value) {
  if (at == path.size()) {
    node = value;
    return;
  }
  bool removing = value.is_null();
  if (removing && !IsFilledContainer(node)) return;
  if (node.is_array()) node = ArrayAsObject(node);
  if (!node.is_object()) node = json::object();
  auto child = node.find(path[at]);
  if (child == node.end()) {
    if (removing) return;
    child = node.emplace(path[at], nullptr).first;
  }
  PutInside(*child, path, at + 1, value);
  if (child->is_null()) node.erase(child);
  if (node.empty() && removing) node = nullptr;
}

}  // namespace

json NodeAfter(json node, const Segments& path, const std::vector<WriteOp>& ops) {
  for (const auto& op : ops) {
    if (IsPrefix(op.path, path)) {
      const json* found = Descend(op.value, path, op.path.size());
      node = found ? *found : json(nullptr);
    } else if (IsPrefix(path, op.path)) {
      PutInside(node, op.path, path.size(), op.value);
    }
  }
  return node;
}

json ReadValue(StoreTxn& txn, const Segments& path) {
  std::string base = JoinPath(path);
  std::vector<TreeRow> rows = txn.ReadSubtree(base);
  if (rows.empty()) {
    // The node may sit inside an array stored as one value.
    std::vector<std::string> ancestors;
    for (size_t n = 1; n < path.size(); ++n) ancestors.push_back(JoinPath(Segments(path.begin(), path.begin() + static_cast<long>(n))));
    if (ancestors.empty()) return nullptr;
    for (const auto& row : txn.ReadRows(ancestors)) {
      if (!row.value) continue;
      json leaf = json::parse(*row.value);
      size_t depth = static_cast<size_t>(std::count(row.path.begin(), row.path.end(), '/'));
      const json* found = Descend(leaf, Tail(path, depth));
      return found ? *found : json(nullptr);
    }
    return nullptr;
  }
  json root;
  for (const auto& row : rows) {
    json* node = &root;
    size_t pos = base.size();
    while (pos < row.path.size()) {
      size_t next = row.path.find('/', pos + 1);
      if (next == std::string::npos) next = row.path.size();
      std::string key = row.path.substr(pos + 1, next - pos - 1);
      if (!node->is_object()) *node = json::object();
      node = &(*node)[key];
      pos = next;
    }
    if (row.value) {
      *node = json::parse(*row.value);
    } else if (!node->is_object()) {
      *node = json::object();
    }
  }
  return root;
}

std::string ValueText(StoreTxn& txn, const Segments& path) {
  std::string base = JoinPath(path);
  // A node kept whole in one row is answered with that row's text.
  std::vector<TreeRow> rows = path.empty() ? std::vector<TreeRow>{} : txn.ReadSubtree(base);
  if (rows.size() == 1 && rows[0].value && rows[0].path == base) return *rows[0].value;
  return ReadValue(txn, path).dump();
}

namespace {

std::string ShallowAnswer(StoreTxn& txn, const Segments& path) {
  auto children = Children(txn, path);
  if (children.empty()) {
    json value = ReadValue(txn, path);
    return value.is_object() ? "{}" : value.dump();
  }
  AnswerText answer;
  for (const auto& [key, value] : children)
    answer.Add(key, value && !IsFilledContainer(*value) ? value->dump() : std::string("true"));
  return answer.Take();
}

// The keys of an ordered query by "$key": in key order, within the range, to the limit.
std::vector<std::string> KeyOrdered(StoreTxn& txn, const Segments& path, const QuerySpec& spec) {
  std::vector<std::string> keys;
  for (const auto& child : Children(txn, path)) keys.push_back(child.first);
  std::sort(keys.begin(), keys.end(), KeyLess);
  auto bound = [](const std::optional<std::string>& text, const char* name) -> std::optional<std::string> {
    if (!text) return std::nullopt;
    json value = json::parse(*text);
    if (!value.is_string())
      throw DbError(400, std::string("Invalid query parameter: ") + name + " must be a string with orderBy \"$key\"");
    return value.get<std::string>();
  };
  auto low = bound(spec.equalTo ? spec.equalTo : spec.startAt, spec.equalTo ? "equalTo" : "startAt");
  auto high = bound(spec.equalTo ? spec.equalTo : spec.endAt, spec.equalTo ? "equalTo" : "endAt");
  keys.erase(std::remove_if(keys.begin(), keys.end(),
                            [&](const std::string& k) { return (low && KeyLess(k, *low)) || (high && KeyLess(*high, k)); }),
             keys.end());
  if (spec.limitFirst > 0 && keys.size() > static_cast<size_t>(spec.limitFirst)) keys.resize(static_cast<size_t>(spec.limitFirst));
  if (spec.limitLast > 0 && keys.size() > static_cast<size_t>(spec.limitLast)) keys.erase(keys.begin(), keys.end() - spec.limitLast);
  return keys;
}

}  // namespace

TreeDatabase::TreeDatabase(Store& store, std::vector<IndexDef> indexes, const std::vector<Segments>& playerCollections)
    : store_(store), indexes_(std::move(indexes)), playerCollections_(playerCollections) {
  for (const auto& collection : playerCollections_) indexes_.push_back(IndexDef{collection, kBytesChild});
}

void TreeDatabase::PrepareIndexes() {
  json signature = json::array();
  for (const auto& def : indexes_) signature.push_back(JoinPath(def.collection) + "|" + def.child);
  auto txn = store_.BeginWrite("");
  if (txn->KvGet("meta", "indexes") == signature.dump()) return;
  // Drop every index row and build each index from the data.
  for (const auto& def : indexes_) txn->DeleteIndexBelow("", def.child);
  auto old = txn->KvGet("meta", "indexes");
  if (old) {
    for (const auto& entry : json::parse(*old)) {
      std::string text = entry.get<std::string>();
      txn->DeleteIndexBelow("", text.substr(text.find('|') + 1));
    }
  }
  json root = ReadValue(*txn, {});
  for (const auto& def : indexes_) IndexCollections(*txn, def, {}, root);
  txn->KvPut("meta", "indexes", signature.dump());
  txn->Commit();
}

bool TreeDatabase::HasIndex(const Segments& path, const std::string& child) const {
  for (const auto& def : indexes_) {
    if (def.child == child && def.collection.size() == path.size() && MatchesPattern(def.collection, path, path.size()))
      return true;
  }
  return false;
}

json TreeDatabase::Get(const Segments& path) {
  auto txn = store_.BeginRead();
  return ReadValue(*txn, path);
}

std::string TreeDatabase::GetText(const Segments& path) {
  auto txn = store_.BeginRead();
  return ValueText(*txn, path);
}

std::string TreeDatabase::Query(const Segments& path, const QuerySpec& spec) {
  auto txn = store_.BeginRead();
  if (spec.shallow) return ShallowAnswer(*txn, path);
  if (spec.order == QuerySpec::Order::kKey) {
    AnswerText answer;
    for (const auto& key : KeyOrdered(*txn, path, spec)) answer.Add(key, ValueText(*txn, Concat(path, {key})));
    return answer.Take();
  }
  std::string base = JoinPath(path);
  if (!HasIndex(path, spec.child)) {
    throw DbError(400, "Index not defined, add \".indexOn\": \"" + spec.child + "\", for path \"" +
                           (base.empty() ? "/" : base) + "\", to the rules");
  }
  IndexRange range;
  const auto& low = spec.equalTo ? spec.equalTo : spec.startAt;
  const auto& high = spec.equalTo ? spec.equalTo : spec.endAt;
  if (low) range.low = SortKeyOf(json::parse(*low));
  if (high) range.high = SortKeyOf(json::parse(*high));
  if (spec.limitFirst > 0) range.limit = spec.limitFirst;
  if (spec.limitLast > 0) {
    range.limit = spec.limitLast;
    range.fromEnd = true;
  }
  AnswerText answer;
  for (const auto& row : txn->QueryIndexRows(base, spec.child, range)) {
    std::string key = row.path.substr(base.size() + 1);
    // A child kept in one row is its stored text as it is; only one spread over rows is built.
    answer.Add(key, row.value ? *row.value : ValueText(*txn, Concat(path, {key})));
  }
  return answer.Take();
}

const json* CachingReader::Cached(const Segments& path) const {
  for (const auto& entry : entries_) {
    if (!IsPrefix(entry->path, path)) continue;
    const json* found = Descend(entry->value, path, entry->path.size());
    return found ? found : &kNull;
  }
  return nullptr;
}

const json& CachingReader::ValueAt(const Segments& path) {
  for (const auto& entry : entries_) {
    if (!IsPrefix(entry->path, path)) continue;
    const json* found = Descend(entry->value, path, entry->path.size());
    return found ? *found : kNull;
  }
  entries_.push_back(std::make_unique<Entry>(Entry{path, Fetch(path)}));
  return entries_.back()->value;
}

json StoreReader::Fetch(const Segments& path) {
  if (!txn_) txn_ = store_.BeginRead();
  return ReadValue(*txn_, path);
}

// A write on its way through the store, with what its work needs until it is done.
struct TreeDatabase::PlannedWrite {
  std::vector<WriteOp> ops;
  std::vector<std::string> texts;  // each op's value as JSON text, written once for every use
  std::set<std::string> players;   // the player keys the quota is checked for
  Steps steps;
};

bool TreeDatabase::Write(std::vector<WriteOp> ops, Steps steps) {
  return AwaitOutcome([&](Store::Done done) { WriteLater(std::move(ops), std::move(steps), std::move(done)); });
}

void TreeDatabase::WriteLater(std::vector<WriteOp> ops, Steps steps, Done done) {
  auto write = std::make_shared<PlannedWrite>(PlannedWrite{std::move(ops), {}, {}, std::move(steps)});
  for (auto& op : write->ops) {
    Normalize(op.value);
    write->texts.push_back(op.value.dump());
  }
  const std::optional<Quota>& quota = write->steps.quota;
  if (quota) {
    write->players = PlayerKeys(write->ops);
    // A value larger than the whole quota is refused before it costs any work in the store.
    for (const auto& text : write->texts) {
      if (write->players.empty() || text.size() <= quota->bytes) continue;
      return done(false, std::make_exception_ptr(DbError(
                             413, "Storage quota exceeded: one value of " + std::to_string(text.size()) +
                                      " bytes, at most " + std::to_string(quota->bytes) + " per player")));
    }
  }
  Store::LaterWrite later;
  later.scope = LockScope(write->ops);
  later.work = [this, write](StoreTxn& txn) { return Apply(txn, *write); };
  later.committed = write->steps.onCommitted;
  later.notice = write->steps.notice;
  later.done = [write, done = std::move(done)](bool kept, std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const QuotaExceeded& e) {
      error = std::make_exception_ptr(DbError(413, "Storage quota exceeded: the nodes of " + e.Key() + " would keep " +
                                                       std::to_string(e.Bytes()) + " bytes, at most " +
                                                       std::to_string(write->steps.quota->bytes)));
    } catch (...) {
    }
    done(kept, error);
  };
  store_.WriteLater(std::move(later));
}

bool TreeDatabase::Apply(StoreTxn& txn, PlannedWrite& write) {
  TxnReader reader(txn);
  if (write.steps.authorize && !write.steps.authorize(write.ops, reader)) return false;
  for (size_t i = 0; i < write.ops.size(); ++i) {
    ApplyOp(txn, write.ops[i], write.texts[i]);
    UpdateIndexes(txn, write.ops[i], write.texts[i], &reader);
  }
  if (write.steps.alongside) write.steps.alongside(txn, write.ops);
  if (write.steps.quota) CheckQuota(txn, write.players, *write.steps.quota);
  return true;
}

std::vector<WriteOp> TreeDatabase::WritePlanned(const Segments& scope, const Planner& plan,
                                                const std::function<void(const std::vector<WriteOp>&)>& onCommitted) {
  Segments held = scope.size() > 2 ? Segments(scope.begin(), scope.begin() + 2) : scope;
  std::vector<WriteOp> ops;
  auto work = [&](StoreTxn& txn) {
    ops.clear();
    TxnReader reader(txn);
    if (!plan(reader, ops)) return false;
    for (auto& op : ops) {
      Normalize(op.value);
      const std::string text = op.value.dump();
      ApplyOp(txn, op, text);
      UpdateIndexes(txn, op, text, &reader);
    }
    return true;
  };
  auto committed = [&] {
    if (onCommitted) onCommitted(ops);
  };
  if (!store_.Write(JoinPath(held).substr(held.empty() ? 0 : 1), work, committed, "")) return {};
  return ops;
}

void TreeDatabase::ApplyOp(StoreTxn& txn, const WriteOp& op, const std::string& opText) {
  const Segments& path = op.path;
  std::string text = JoinPath(path);
  if (path.empty()) {
    txn.DeleteSubtree("");
    if (op.value.is_object()) {
      for (const auto& [key, child] : op.value.items())
        if (!child.is_null()) InsertTree(txn, "/" + key, "", child, child.dump());
    }
    return;
  }
  // Make the ancestors interior nodes. A container kept in one row on the way is opened up
  // (an array becomes an object of its items); the rows below it are read again after that.
  std::vector<std::string> ancestors;
  for (size_t n = 1; n < path.size(); ++n) ancestors.push_back(JoinPath(Segments(path.begin(), path.begin() + static_cast<long>(n))));
  bool removing = op.value.is_null();
  std::map<std::string, std::optional<std::string>> existing;
  auto readFrom = [&](size_t first) {
    existing.clear();
    for (auto& row : txn.ReadRows(std::vector<std::string>(ancestors.begin() + static_cast<long>(first), ancestors.end())))
      existing[row.path] = row.value;
  };
  readFrom(0);
  std::string parent;
  for (size_t i = 0; i < ancestors.size(); ++i) {
    const std::string& ancestor = ancestors[i];
    auto it = existing.find(ancestor);
    if (it == existing.end()) {
      if (removing) return;
      txn.PutRow(ancestor, parent, std::nullopt);
    } else if (it->second) {
      json leaf = json::parse(*it->second);
      if (IsFilledContainer(leaf)) {
        Expand(txn, ancestor, parent, leaf);
        readFrom(i + 1);
      } else if (removing) {
        return;
      } else {
        txn.PutRow(ancestor, parent, std::nullopt);
      }
    }
    parent = ancestor;
  }
  if (!removing) {
    // The node's own row is replaced where it is: a record written again touches one row.
    txn.DeleteBelow(text);
    InsertTree(txn, text, Parent(path), op.value, opText);
    return;
  }
  txn.DeleteSubtree(text);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    if (txn.HasChildren(*it)) break;
    txn.DeleteRow(*it);
  }
}

void TreeDatabase::IndexCollections(StoreTxn& txn, const IndexDef& def, const Segments& at, const json& value) {
  if (!value.is_object()) return;
  size_t depth = at.size();
  if (depth == def.collection.size()) {
    std::string coll = JoinPath(at);
    for (const auto& [key, item] : value.items()) txn.PutIndex(coll, def.child, key, IndexKey(def.child, item));
    return;
  }
  const std::string& want = def.collection[depth];
  for (const auto& [key, item] : value.items()) {
    if (want[0] == '$' || want == key) IndexCollections(txn, def, Concat(at, {key}), item);
  }
}

void TreeDatabase::UpdateIndexes(StoreTxn& txn, const WriteOp& op, const std::string& text, const CachingReader* before) {
  const Segments& path = op.path;
  std::vector<StoreTxn::IndexEntry> entries;
  std::map<size_t, json> items;  // each indexed item the write changed, read once, by the depth of its collection
  for (const auto& def : indexes_) {
    size_t n = def.collection.size();
    if (path.size() <= n) {
      if (!MatchesPattern(def.collection, path, path.size())) continue;
      txn.DeleteIndexBelow(JoinPath(path), def.child);
      IndexCollections(txn, def, path, op.value);
      continue;
    }
    if (!MatchesPattern(def.collection, path, n)) continue;
    Segments collection(path.begin(), path.begin() + static_cast<long>(n));
    std::string coll = JoinPath(collection);
    const std::string& key = path[n];
    auto item = items.find(n);
    if (item == items.end())
      item = items.emplace(n, path.size() == n + 1 ? op.value : ReadValue(txn, Concat(collection, {key}))).first;
    if (item->second.is_null()) {
      txn.DeleteIndex(coll, def.child, key);
      continue;
    }
    // The size of the item the op wrote whole is the length of the text already written.
    bool whole = path.size() == n + 1 && def.child == kBytesChild;
    SortKey sort = whole ? SizeKey(text.size()) : IndexKey(def.child, item->second);
    // A record written again mostly keeps its lookup values: their entries are left alone.
    const json* old = before && def.child != kBytesChild ? before->Cached(Concat(collection, {key})) : nullptr;
    if (old && !old->is_null() && SameSortKey(IndexKey(def.child, *old), sort)) continue;
    entries.push_back({coll, def.child, key, sort});
  }
  if (!entries.empty()) txn.PutIndexes(entries);
}

std::set<std::string> TreeDatabase::PlayerKeys(const std::vector<WriteOp>& ops) const {
  std::set<std::string> keys;
  for (const auto& op : ops) {
    for (const auto& collection : playerCollections_) {
      size_t n = collection.size();
      if (op.path.size() > n && MatchesPattern(collection, op.path, n)) keys.insert(op.path[n]);
      if (op.path.size() <= n && MatchesPattern(collection, op.path, op.path.size()))
        KeysAtDepth(op.value, n - op.path.size(), &keys);
    }
  }
  return keys;
}

void TreeDatabase::CheckQuota(StoreTxn& txn, const std::set<std::string>& keys, const Quota& quota) const {
  for (const auto& key : keys) txn.RequireAtMost(key, static_cast<int64_t>(quota.bytes));
}

std::string TreeDatabase::NewPushKey() {
  static const char* alphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  std::lock_guard<std::mutex> lock(pushMutex_);
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  if (now <= lastPushTime_) {
    now = lastPushTime_;
    // Same millisecond: count the random part up so the order still holds.
    int i = 11;
    while (i >= 0 && lastRandom_[static_cast<size_t>(i)] == alphabet[63]) lastRandom_[static_cast<size_t>(i--)] = alphabet[0];
    if (i >= 0) lastRandom_[static_cast<size_t>(i)] = alphabet[std::string(alphabet).find(lastRandom_[static_cast<size_t>(i)]) + 1];
  } else {
    lastRandom_.assign(12, ' ');
    for (auto& c : lastRandom_) c = alphabet[randombytes_uniform(64)];
  }
  lastPushTime_ = now;
  std::string timePart(8, ' ');
  int64_t t = now;
  for (int i = 7; i >= 0; --i) {
    timePart[static_cast<size_t>(i)] = alphabet[t % 64];
    t /= 64;
  }
  return timePart + lastRandom_;
}

}  // namespace server
