// The JSON tree database over a Store: reads of nodes, ordered queries served from index rows,
// and atomic multi-path writes that keep those index rows current. Access rules are not checked
// here; a write takes an authorizer that runs inside the write transaction.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/db/store.h"
#include "server/db/tree_path.h"
#include "server/db/tree_query.h"

namespace server {

using json = nlohmann::json;

struct IndexDef {
  Segments collection;  // may hold wildcards ("$level")
  std::string child;    // "a/b", ".value" for ordering by value, ".bytes" for the size of each child
};

// How much one player key may keep under its nodes; checked on writes that are not an operator's.
struct Quota {
  size_t bytes = 0;
};

struct WriteOp {
  Segments path;
  json value;  // null removes
};

// Current data as one transaction sees it.
class DataReader {
 public:
  virtual ~DataReader() = default;
  // The value at `path`, null when absent. The reference stays valid while the reader lives.
  virtual const json& ValueAt(const Segments& path) = 0;
};

// Keeps every node it has read, and answers paths below one of them from memory: rules that
// look at many fields of one record read the record once.
class CachingReader : public DataReader {
 public:
  const json& ValueAt(const Segments& path) override;
  // The value at `path` when what was read already holds it; nullptr otherwise (nothing is read).
  const json* Cached(const Segments& path) const;

 protected:
  virtual json Fetch(const Segments& path) = 0;

 private:
  struct Entry {
    Segments path;
    json value;
  };
  std::vector<std::unique_ptr<Entry>> entries_;
};

// Reads through a read transaction opened at the first read.
class StoreReader : public CachingReader {
 public:
  explicit StoreReader(Store& store) : store_(store) {}

 protected:
  json Fetch(const Segments& path) override;

 private:
  Store& store_;
  std::unique_ptr<StoreTxn> txn_;
};

class DbError : public std::runtime_error {
 public:
  DbError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

class TreeDatabase {
 public:
  // `playerCollections`: where each child is a node of the player key it is named by (the
  // wildcard "$uid" of the rules); their sizes are indexed for the quota.
  TreeDatabase(Store& store, std::vector<IndexDef> indexes, const std::vector<Segments>& playerCollections = {});

  // Rebuilds every index row when the set of indexes differs from the one the store was built with.
  void PrepareIndexes();

  json Get(const Segments& path);
  // The node's JSON text, as Get(path).dump() would give it (taken from storage as it is when
  // the node is kept in one row).
  std::string GetText(const Segments& path);
  // The answer text of an ordered or shallow query, members in query order. Throws DbError.
  std::string Query(const Segments& path, const QuerySpec& spec);
  bool HasIndex(const Segments& path, const std::string& child) const;

  // Decides on the writes (values as they will be kept: null members gone) against the current data.
  using Authorizer = std::function<bool(const std::vector<WriteOp>& ops, DataReader& current)>;
  // What a write may ask for besides its ops; every part may be left out.
  struct Steps {
    Authorizer authorize;  // false writes nothing
    // More work in the same transaction once the ops (as kept) are applied.
    std::function<void(StoreTxn& txn, const std::vector<WriteOp>& ops)> alongside;
    // To the other processes after the commit (sent outside the transaction: PostgreSQL would
    // otherwise make every commit with a notification wait for the one before).
    std::string notice;
    std::function<void()> onCommitted;  // right after the commit
    std::optional<Quota> quota;         // what each player key may keep (a player's write)
  };
  // Applies every op in one transaction (paths must not overlap). Returns false, writing
  // nothing, when `authorize` refuses; throws DbError 413, writing nothing, when a player key
  // would keep more than the quota.
  bool Write(std::vector<WriteOp> ops, Steps steps = {});
  // The same without waiting for the commit: `done` hears what Write would return or throw,
  // once, on the thread that finished the write (possibly this one, before the call returns).
  using Done = std::function<void(bool kept, std::exception_ptr error)>;
  void WriteLater(std::vector<WriteOp> ops, Steps steps, Done done);

  // Like Write, but the ops are planned inside the write transaction from the data it sees, so a
  // read-modify-write loses no change made meanwhile. `scope` must hold every path the plan
  // writes. Answers the ops written; none (and nothing written) when `plan` answers false.
  using Planner = std::function<bool(DataReader& current, std::vector<WriteOp>& ops)>;
  std::vector<WriteOp> WritePlanned(const Segments& scope, const Planner& plan,
                                    const std::function<void(const std::vector<WriteOp>&)>& onCommitted = nullptr);

  // A new child key: 20 characters, later keys sort after earlier ones.
  std::string NewPushKey();

  Store& GetStore() { return store_; }

 private:
  struct PlannedWrite;
  bool Apply(StoreTxn& txn, PlannedWrite& write);
  // `text`: the op's value as JSON text, written once for every use.
  void ApplyOp(StoreTxn& txn, const WriteOp& op, const std::string& text);
  // `before`: what the write's rules read, to leave index entries alone that did not change.
  void UpdateIndexes(StoreTxn& txn, const WriteOp& op, const std::string& text, const CachingReader* before);
  void IndexCollections(StoreTxn& txn, const IndexDef& def, const Segments& at, const json& value);
  std::set<std::string> PlayerKeys(const std::vector<WriteOp>& ops) const;
  void CheckQuota(StoreTxn& txn, const std::set<std::string>& keys, const Quota& quota) const;

  Store& store_;
  std::vector<IndexDef> indexes_;
  std::vector<Segments> playerCollections_;
  std::mutex pushMutex_;
  int64_t lastPushTime_ = 0;
  std::string lastRandom_;
};

// The node at `path` (from its key number `from` on) inside `value`, into objects and arrays;
// nullptr when there is none.
const json* Descend(const json& value, const Segments& path, size_t from = 0);
// The node at `path` once `ops` (normalized, not overlapping) are applied, as a read after the
// write would find it; `node` is its value before them.
json NodeAfter(json node, const Segments& path, const std::vector<WriteOp>& ops);
// Reads a node through a transaction (null when absent).
json ReadValue(StoreTxn& txn, const Segments& path);
// ReadValue(...).dump(), without building the value when it is kept in one row.
std::string ValueText(StoreTxn& txn, const Segments& path);
// Checks keys and depth of a value to be written at `path`; "" when fine.
std::string CheckValue(const Segments& path, const json& value);

}  // namespace server
