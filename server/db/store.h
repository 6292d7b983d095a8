// The storage seam: what the database, accounts and services need from SQL, implemented once for
// SQLite and once for PostgreSQL. Tree rows are one per node: interior nodes carry no value,
// leaves carry their JSON text. Index rows hold, per child of an indexed collection, the sort key
// of one ordering child so that ordered queries are range scans of a database index.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The index of sizes: its rows (one per node of a player key, keyed by that key) are kept apart
// from the ordering indexes, so that the bytes of one key sum up in one range of rows.
constexpr const char* kBytesChild = ".bytes";

// Sort key of a JSON value: type rank (0 null, 1 false, 2 true, 3 number, 4 string, 5 object),
// then the number or the string.
struct SortKey {
  int type = 0;
  double num = 0;
  std::string str;
};

struct TreeRow {
  std::string path;
  std::optional<std::string> value;  // empty for an interior node
};

struct IndexRange {
  std::optional<SortKey> low;   // inclusive
  std::optional<SortKey> high;  // inclusive
  int limit = -1;               // -1: no limit
  bool fromEnd = false;         // take the last `limit` rows
};

struct Blob {
  std::string data;
  std::string contentType;
  std::string etag;
  int64_t updated = 0;
};

struct StoredEvent {
  int64_t id = 0;
  int64_t received = 0;
  std::string body;
};

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class QuotaExceeded : public std::runtime_error {
 public:
  QuotaExceeded(std::string key, int64_t bytes)
      : std::runtime_error("quota exceeded"), key_(std::move(key)), bytes_(bytes) {}
  const std::string& Key() const { return key_; }
  int64_t Bytes() const { return bytes_; }

 private:
  std::string key_;
  int64_t bytes_;
};

class StoreTxn {
 public:
  virtual ~StoreTxn() = default;

  // Tree. Paths are in the form of JoinPath ("" is the root, never stored as a row).
  virtual std::vector<TreeRow> ReadSubtree(const std::string& path) = 0;  // the node and below
  virtual std::vector<TreeRow> ReadRows(const std::vector<std::string>& paths) = 0;
  virtual std::vector<TreeRow> ReadChildren(const std::string& path) = 0;  // direct children
  virtual bool HasChildren(const std::string& path) = 0;
  virtual void DeleteSubtree(const std::string& path) = 0;
  // Removes the rows below `path`, leaving its own.
  virtual void DeleteBelow(const std::string& path) = 0;
  virtual void DeleteRow(const std::string& path) = 0;
  // Inserts or replaces one row; `parent` is the path of its parent.
  virtual void PutRow(const std::string& path, const std::string& parent,
                      const std::optional<std::string>& value) = 0;

  // Indexes. `coll` is the collection's path, `child` the ordering child ("a/b" or ".value").
  virtual void PutIndex(const std::string& coll, const std::string& child, const std::string& key,
                        const SortKey& sort) = 0;
  struct IndexEntry {
    std::string coll, child, key;
    SortKey sort;
  };
  // Several PutIndex at once (one round trip where the store can).
  virtual void PutIndexes(const std::vector<IndexEntry>& entries) {
    for (const auto& e : entries) PutIndex(e.coll, e.child, e.key, e.sort);
  }
  virtual void DeleteIndex(const std::string& coll, const std::string& child, const std::string& key) = 0;
  // Removes the rows of `child` for `coll` and every collection below it.
  virtual void DeleteIndexBelow(const std::string& coll, const std::string& child) = 0;
  // What the nodes of one player key keep, in bytes: the sum of its ".bytes" index rows.
  virtual int64_t PlayerBytes(const std::string& key) = 0;
  // The transaction may only commit while `key` keeps at most `bytes`; otherwise (at once, or
  // at the latest when it commits) QuotaExceeded is thrown and nothing is kept.
  virtual void RequireAtMost(const std::string& key, int64_t bytes) {
    if (int64_t kept = PlayerBytes(key); kept > bytes) throw QuotaExceeded(key, kept);
  }
  virtual std::vector<std::string> QueryIndex(const std::string& coll, const std::string& child,
                                              const IndexRange& range) = 0;
  // The rows of the children QueryIndex finds, in its order; a child that is not kept in one row
  // comes without a value (read it as a subtree).
  virtual std::vector<TreeRow> QueryIndexRows(const std::string& coll, const std::string& child, const IndexRange& range) {
    std::vector<TreeRow> rows;
    for (const auto& key : QueryIndex(coll, child, range)) {
      std::string path = coll + "/" + key;
      auto found = ReadRows({path});
      rows.push_back(found.empty() ? TreeRow{path, std::nullopt} : std::move(found[0]));
    }
    return rows;
  }

  // Small key-value namespaces (configuration, accounts, links, push tokens, metadata).
  virtual std::optional<std::string> KvGet(const std::string& ns, const std::string& key) = 0;
  virtual void KvPut(const std::string& ns, const std::string& key, const std::string& value) = 0;
  virtual void KvDelete(const std::string& ns, const std::string& key) = 0;
  virtual std::vector<std::pair<std::string, std::string>> KvList(const std::string& ns) = 0;

  // Binary objects (file storage, advert images).
  virtual std::optional<Blob> BlobGet(const std::string& ns, const std::string& name) = 0;
  virtual void BlobPut(const std::string& ns, const std::string& name, const Blob& blob) = 0;
  // Stores the content of the file at `path` (of `size` bytes) with `meta`'s type, ETag and
  // time, a piece at a time, so a large upload is never held in memory whole.
  virtual void BlobPutFile(const std::string& ns, const std::string& name, const std::string& path, size_t size,
                           const Blob& meta) = 0;
  virtual void BlobDelete(const std::string& ns, const std::string& name) = 0;

  // Analytics events, in intake order.
  virtual void EventAppend(int64_t received, const std::string& body) = 0;
  virtual std::vector<StoredEvent> EventList(int64_t afterId, int limit) = 0;

  virtual void Commit() = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  // A read transaction sees one snapshot. A write transaction holds `scope` ("a/b") to itself:
  // it excludes writers of that scope, of scopes below it and of the scopes above it ("a" and
  // ""); "" excludes every writer.
  virtual std::unique_ptr<StoreTxn> BeginRead() = 0;
  virtual std::unique_ptr<StoreTxn> BeginWrite(const std::string& scope) = 0;
  // Runs `work` in a write transaction of `scope` and keeps what it did, unless it answers
  // false or throws (then nothing of it stays, and the exception comes out here). `committed`
  // runs right after the commit, before any later writer commits; `notice`, when not empty,
  // then goes to the other processes on "lexicarta_changes". Writers that come at the same
  // time may share one commit; each keeps its own outcome.
  virtual bool Write(const std::string& scope, const std::function<bool(StoreTxn&)>& work,
                     const std::function<void()>& committed, const std::string& notice);
  // The same write, done in the store's own time, so that the caller need not wait for its
  // commit: `done` gets the outcome (kept, or the exception that came out of the work or the
  // commit), exactly once, on whichever thread finished it (possibly this one, before the
  // call returns).
  using Done = std::function<void(bool kept, std::exception_ptr error)>;
  struct LaterWrite {
    std::string scope;
    std::function<bool(StoreTxn&)> work;
    std::function<void()> committed;
    std::string notice;
    Done done;  // must not throw
  };
  virtual void WriteLater(LaterWrite write);
  // Messages from other processes: called on a store thread with (channel, payload). Messages
  // sent while the store had lost its link to the other processes are gone; once it listens
  // again it calls `resumed`, so that whoever relies on them reads afresh.
  virtual void Listen(std::function<void(const std::string&, const std::string&)> callback,
                      std::function<void()> resumed) = 0;
  // Sends a message to the other processes at once, outside any transaction.
  virtual void Publish(const std::string& channel, const std::string& payload) = 0;
  // True when work done right after a commit, before the transaction object goes, still comes
  // before every later writer's commit (then change events can carry the data written).
  virtual bool OrdersCommits() const = 0;
  // True when other processes may share the store (and hear Publish).
  virtual bool HasOtherProcesses() const { return false; }
  virtual bool Healthy() = 0;
  // Looks at an error that came out of this store: true when it means the database is out of
  // reach or cannot take writes just now (a failover, a restart), so the caller may try again
  // shortly. The store then lets go of connections that point at a database gone away.
  virtual bool NoteFailure(const std::exception& error) = 0;
  virtual std::string Kind() const = 0;
};


// Calls `start` with a Done, waits until that is called, and answers its outcome (or throws
// its exception): a write done later, waited for.
bool AwaitOutcome(const std::function<void(Store::Done)>& start);

// Reads the `size` bytes of the file at `path` in pieces of at most 1 MB and hands each to
// `piece` (data, length, offset). Throws StoreError when the file is shorter or unreadable.
void CopyFileInPieces(const std::string& path, size_t size,
                      const std::function<void(const char*, size_t, size_t)>& piece);

// "sqlite:PATH" or a PostgreSQL connection string. Throws StoreError when it cannot connect.
// `connections` bounds the PostgreSQL connection pool.
std::unique_ptr<Store> OpenStore(const std::string& spec, const std::string& sqliteSync = "normal", int connections = 16);

}  // namespace server
