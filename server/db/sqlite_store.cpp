/*
 * Keeps tree rows, ordering indexes, key-value pairs, blobs and events in one SQLite file, through
 * prepared statements cached per connection. A read takes a connection from a growing pool, holds
 * a transaction on it and gives it back when the transaction object goes. Writes share a single
 * connection behind a mutex; those that arrive during a commit are queued and go together into the
 * next transaction, each in its own savepoint. A committer thread drains that queue, and a
 * checkpointer thread moves the write-ahead log into the main file. Transactions must be gone
 * before the store is, and closing lets queued writes land before the last checkpoint.
 */
#include "server/db/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace server {

namespace {

// Key order carries the queries here: idx_order has the columns of the ordered query in sort
// order, and sizes starts with key so that one key's bytes lie together. The table blobs keeps its
// rowid, unlike its neighbours, because BlobPutFile opens the new row by rowid.
const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS tree(path TEXT PRIMARY KEY, parent TEXT NOT NULL, value TEXT) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS tree_parent ON tree(parent, path);
CREATE TABLE IF NOT EXISTS idx(coll TEXT NOT NULL, child TEXT NOT NULL, key TEXT NOT NULL,
  vtype INTEGER NOT NULL, vnum REAL NOT NULL, vstr TEXT NOT NULL, PRIMARY KEY(coll, child, key)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_order ON idx(coll, child, vtype, vnum, vstr, key);
CREATE TABLE IF NOT EXISTS sizes(key TEXT NOT NULL, coll TEXT NOT NULL, bytes INTEGER NOT NULL,
  PRIMARY KEY(key, coll)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS kv(ns TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(ns, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS blobs(ns TEXT NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL, ctype TEXT NOT NULL,
  etag TEXT NOT NULL, updated INTEGER NOT NULL, PRIMARY KEY(ns, name));
CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, received INTEGER NOT NULL, body TEXT NOT NULL);
)SQL";

// Opened without SQLite's own mutex, so only one thread may use a connection at a time; the reader
// pool and the writer lock see to that.
class Connection {
 public:
  Connection(const std::string& file, const std::string& sync) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      // SQLite can hand back a handle even when opening fails, and the destructor does not run for
      // a constructor that throws, so the handle is closed here, after its message has been
      // copied.
      sqlite3_close(db_);
      throw StoreError("cannot open SQLite file " + file + ": " + message);
    }
    sqlite3_busy_timeout(db_, 10000);
    Exec("PRAGMA journal_mode=WAL");
    // Any value other than "full" gives NORMAL, under which a commit in WAL mode does not wait for
    // the disk.
    Exec(sync == "full" ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=OFF");
  }
  ~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, stmt] : stmts_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw StoreError("SQLite: " + message);
    }
  }

  // Statements are prepared once per connection, keyed by the address of their text: every
  // text is a literal or one of the fixed index queries, so the address names it.
  sqlite3_stmt* Prepare(const char* sql) {
    // The map hashes the pointer, not the characters. Text in a temporary string must not come
    // here: its address could be reused later and find the statement of another query.
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
      throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    stmts_.emplace(sql, stmt);
    return stmt;
  }

  // Runs a prepared statement without parameters (BEGIN, COMMIT, SAVEPOINT ...).
  void Run(const char* sql) {
    sqlite3_stmt* stmt = Prepare(sql);
    int rc = sqlite3_step(stmt);
    // Reset before the result is looked at, so that a failed statement is left ready for its next
    // run too. The error message survives the reset.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }

  sqlite3* Handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> stmts_;
};

// One execution of a cached statement; resets it when done.
class Query {
 public:
  // Two live Query objects with the same text on one connection would share a statement and
  // disturb each other's bindings and position. The callers here let one go before they start the
  // next.
  Query(Connection& conn, const char* sql) : conn_(conn), stmt_(conn.Prepare(sql)) {}
  ~Query() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Query& Bind(const std::string& text) {
    // Parameters are numbered from 1 and bound strictly left to right, so the calls must follow
    // the question marks of the text. SQLITE_TRANSIENT makes SQLite copy the bytes, so the string
    // need not outlive the call.
    sqlite3_bind_text(stmt_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Query& Bind(int64_t value) {
    sqlite3_bind_int64(stmt_, next_++, value);
    return *this;
  }
  Query& Bind(double value) {
    sqlite3_bind_double(stmt_, next_++, value);
    return *this;
  }
  Query& BindOptional(const std::optional<std::string>& text) {
    // NULL marks an interior node and differs from an empty string, which is bound as real text.
    if (text) return Bind(*text);
    sqlite3_bind_null(stmt_, next_++);
    return *this;
  }
  Query& BindBlob(const std::string& data) {
    sqlite3_bind_blob(stmt_, next_++, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True means a row is ready to be read, false that the statement is finished. Column values
  // belong to the current row, which is why Text copies them out.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(conn_.Handle()));
  }
  void Run() {
    while (Step()) {
    }
  }
  bool IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string Text(int col) {
    // Read as raw bytes with a length, so zero bytes inside a value survive. NULL and a
    // zero-length value both come out as an empty string; use IsNull to tell them apart.
    const void* data = sqlite3_column_blob(stmt_, col);
    int size = sqlite3_column_bytes(stmt_, col);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }

 private:
  Connection& conn_;
  sqlite3_stmt* stmt_;
  int next_ = 1;
};

// The index queries, one text per shape (which bounds, which end), built once: with the
// child's rows joined in, or the keys alone.
const std::string& IndexQuery(bool low, bool high, bool fromEnd, bool rows) {
  // Built on first use and unchanged afterwards, so each c_str() stays at one address, as the
  // statement cache needs. The four flags form the position: a low bound (1) read from the end (4)
  // as keys alone is text 5.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (int shape = 0; shape < 16; ++shape) {
      bool l = shape & 1, h = shape & 2, d = shape & 4, r = shape & 8;
      // Turning round every sort column gives the exact reverse order, so LIMIT keeps the last
      // rows. They arrive backwards and the callers turn them again.
      std::string order = d ? " ORDER BY vtype DESC, vnum DESC, vstr DESC, key DESC" : " ORDER BY vtype, vnum, vstr, key";
      // The LEFT JOIN keeps an indexed child that has no tree row of its own; it comes with a NULL
      // value.
      std::string sql = std::string("SELECT ") + (r ? "i.coll || '/' || i.key, t.value" : "key") + " FROM idx" +
                        (r ? " i LEFT JOIN tree t ON t.path = i.coll || '/' || i.key" : "") +
                        " WHERE coll = ? AND child = ?" + (l ? " AND (vtype, vnum, vstr) >= (?, ?, ?)" : "") +
                        (h ? " AND (vtype, vnum, vstr) <= (?, ?, ?)" : "") + order + " LIMIT ?";
      out.push_back(sql);
    }
    return out;
  }();
  return texts[(low ? 1 : 0) | (high ? 2 : 0) | (fromEnd ? 4 : 0) | (rows ? 8 : 0)];
}

// In byte order "0" comes right after "/", so the range from path + "/" up to but excluding path +
// "0" holds just the paths that start with path + "/". For "a/b" it takes in "a/b/c" and leaves
// out "a/b", "a/b-x" and "a/bc".
std::string RangeEnd(const std::string& path) { return path + "0"; }
std::string RangeStart(const std::string& path) { return path + "/"; }

class SqliteStore;

// One open transaction on a borrowed connection. The caller has already run BEGIN; the destructor
// rolls back whatever was not committed.
class SqliteTxn : public StoreTxn {
 public:
  SqliteTxn(SqliteStore& store, Connection* conn, std::unique_lock<std::mutex> writeLock, bool write);
  ~SqliteTxn() override;

  // A node comes before its descendants, but they need not follow it directly: "a/b-x" sorts
  // between "a/b" and "a/b/c".
  std::vector<TreeRow> ReadSubtree(const std::string& path) override {
    std::vector<TreeRow> rows;
    Collect(Query(*conn_, "SELECT path, value FROM tree WHERE path = ? OR (path >= ? AND path < ?) ORDER BY path")
                .Bind(path)
                .Bind(RangeStart(path))
                .Bind(RangeEnd(path)),
            &rows);
    return rows;
  }

  // Rows come in the order asked for. A path without a row is left out, so the result can be
  // shorter than the request and must not be matched to it by position.
  std::vector<TreeRow> ReadRows(const std::vector<std::string>& paths) override {
    std::vector<TreeRow> rows;
    for (const auto& path : paths) Collect(Query(*conn_, "SELECT path, value FROM tree WHERE path = ?").Bind(path), &rows);
    return rows;
  }

  std::vector<TreeRow> ReadChildren(const std::string& path) override {
    std::vector<TreeRow> rows;
    Collect(Query(*conn_, "SELECT path, value FROM tree WHERE parent = ? ORDER BY path").Bind(path), &rows);
    return rows;
  }

  bool HasChildren(const std::string& path) override {
    Query q(*conn_, "SELECT 1 FROM tree WHERE parent = ? LIMIT 1");
    q.Bind(path);
    return q.Step();
  }

  void DeleteSubtree(const std::string& path) override {
    // The root has no row of its own, so for it only the rows below are removed.
    if (!path.empty()) DeleteRow(path);
    DeleteBelow(path);
  }

  void DeleteBelow(const std::string& path) override {
    Query(*conn_, "DELETE FROM tree WHERE path >= ? AND path < ?").Bind(RangeStart(path)).Bind(RangeEnd(path)).Run();
  }

  void DeleteRow(const std::string& path) override {
    Query(*conn_, "DELETE FROM tree WHERE path = ?").Bind(path).Run();
  }

  void PutRow(const std::string& path, const std::string& parent, const std::optional<std::string>& value) override {
    Query(*conn_,
          "INSERT INTO tree(path, parent, value) VALUES(?, ?, ?) "
          "ON CONFLICT(path) DO UPDATE SET parent = excluded.parent, value = excluded.value")
        .Bind(path)
        .Bind(parent)
        .BindOptional(value)
        .Run();
  }

  void PutIndex(const std::string& coll, const std::string& child, const std::string& key, const SortKey& sort) override {
    // Sizes go to their own table, and only the number of the sort key is kept, as a whole number.
    // An unchanged size writes nothing.
    if (child == kBytesChild) {
      Query(*conn_,
            "INSERT INTO sizes(key, coll, bytes) VALUES(?, ?, ?) "
            "ON CONFLICT(key, coll) DO UPDATE SET bytes = excluded.bytes WHERE bytes <> excluded.bytes")
          .Bind(key)
          .Bind(coll)
          .Bind(static_cast<int64_t>(sort.num))
          .Run();
      return;
    }
    // An unchanged entry is left alone, so a record written again dirties no index page.
    Query(*conn_,
          "INSERT INTO idx(coll, child, key, vtype, vnum, vstr) VALUES(?, ?, ?, ?, ?, ?) "
          "ON CONFLICT(coll, child, key) DO UPDATE SET vtype = excluded.vtype, vnum = excluded.vnum, vstr = excluded.vstr "
          "WHERE vtype IS NOT excluded.vtype OR vnum IS NOT excluded.vnum OR vstr IS NOT excluded.vstr")
        .Bind(coll)
        .Bind(child)
        .Bind(key)
        .Bind(static_cast<int64_t>(sort.type))
        .Bind(sort.num)
        .Bind(sort.str)
        .Run();
  }

  void DeleteIndex(const std::string& coll, const std::string& child, const std::string& key) override {
    if (child == kBytesChild) return Query(*conn_, "DELETE FROM sizes WHERE key = ? AND coll = ?").Bind(key).Bind(coll).Run();
    Query(*conn_, "DELETE FROM idx WHERE coll = ? AND child = ? AND key = ?").Bind(coll).Bind(child).Bind(key).Run();
  }

  void DeleteIndexBelow(const std::string& coll, const std::string& child) override {
    if (child == kBytesChild) {
      // Only writes above whole collections get here (an operator's), so a scan is fine.
      Query(*conn_, "DELETE FROM sizes WHERE coll = ? OR (coll >= ? AND coll < ?)")
          .Bind(coll)
          .Bind(RangeStart(coll))
          .Bind(RangeEnd(coll))
          .Run();
      return;
    }
    // The collection itself and those below it are deleted separately, so each statement can
    // follow the primary key, which starts with coll.
    Query(*conn_, "DELETE FROM idx WHERE coll = ? AND child = ?").Bind(coll).Bind(child).Run();
    Query(*conn_, "DELETE FROM idx WHERE coll >= ? AND coll < ? AND child = ?")
        .Bind(RangeStart(coll))
        .Bind(RangeEnd(coll))
        .Bind(child)
        .Run();
  }

  int64_t PlayerBytes(const std::string& key) override {
    // SUM over no rows is NULL, so COALESCE makes a key without any nodes count as 0 bytes.
    Query q(*conn_, "SELECT COALESCE(SUM(bytes), 0) FROM sizes WHERE key = ?");
    q.Bind(key);
    return q.Step() ? q.Int(0) : 0;
  }

  std::vector<std::string> QueryIndex(const std::string& coll, const std::string& child,
                                      const IndexRange& range) override {
    Query q(*conn_, IndexQuery(range.low.has_value(), range.high.has_value(), range.fromEnd, false).c_str());
    BindRange(q, coll, child, range);
    std::vector<std::string> keys;
    while (q.Step()) keys.push_back(q.Text(0));
    // With keys a, b, c, d and a limit of 2 from the end, the query yields d, c, and this restores
    // c, d. Callers thus get ascending order from either end.
    if (range.fromEnd) std::reverse(keys.begin(), keys.end());
    return keys;
  }

  // The page of an ordered query in one statement, each child's row joined to its index entry.
  std::vector<TreeRow> QueryIndexRows(const std::string& coll, const std::string& child,
                                      const IndexRange& range) override {
    Query q(*conn_, IndexQuery(range.low.has_value(), range.high.has_value(), range.fromEnd, true).c_str());
    BindRange(q, coll, child, range);
    std::vector<TreeRow> rows;
    Collect(q, &rows);
    if (range.fromEnd) std::reverse(rows.begin(), rows.end());
    return rows;
  }

  std::optional<std::string> KvGet(const std::string& ns, const std::string& key) override {
    Query q(*conn_, "SELECT value FROM kv WHERE ns = ? AND key = ?");
    q.Bind(ns).Bind(key);
    if (!q.Step()) return std::nullopt;
    return q.Text(0);
  }

  void KvPut(const std::string& ns, const std::string& key, const std::string& value) override {
    Query(*conn_, "INSERT OR REPLACE INTO kv(ns, key, value) VALUES(?, ?, ?)").Bind(ns).Bind(key).Bind(value).Run();
  }

  void KvDelete(const std::string& ns, const std::string& key) override {
    Query(*conn_, "DELETE FROM kv WHERE ns = ? AND key = ?").Bind(ns).Bind(key).Run();
  }

  std::vector<std::pair<std::string, std::string>> KvList(const std::string& ns) override {
    Query q(*conn_, "SELECT key, value FROM kv WHERE ns = ? ORDER BY key");
    q.Bind(ns);
    std::vector<std::pair<std::string, std::string>> out;
    while (q.Step()) out.emplace_back(q.Text(0), q.Text(1));
    return out;
  }

  std::optional<Blob> BlobGet(const std::string& ns, const std::string& name) override {
    Query q(*conn_, "SELECT data, ctype, etag, updated FROM blobs WHERE ns = ? AND name = ?");
    q.Bind(ns).Bind(name);
    if (!q.Step()) return std::nullopt;
    return Blob{q.Text(0), q.Text(1), q.Text(2), q.Int(3)};
  }

  void BlobPut(const std::string& ns, const std::string& name, const Blob& blob) override {
    Query(*conn_, "INSERT OR REPLACE INTO blobs(ns, name, data, ctype, etag, updated) VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(ns)
        .Bind(name)
        .BindBlob(blob.data)
        .Bind(blob.contentType)
        .Bind(blob.etag)
        .Bind(blob.updated)
        .Run();
  }

  // Reserves the full size with zeroblob first, because a blob handle can overwrite bytes but not
  // change the length. If a piece fails, the row is left partly filled, so the exception must lead
  // to a rollback.
  void BlobPutFile(const std::string& ns, const std::string& name, const std::string& path, size_t size,
                   const Blob& meta) override {
    Query(*conn_, "INSERT OR REPLACE INTO blobs(ns, name, data, ctype, etag, updated) VALUES(?, ?, zeroblob(?), ?, ?, ?)")
        .Bind(ns)
        .Bind(name)
        .Bind(static_cast<int64_t>(size))
        .Bind(meta.contentType)
        .Bind(meta.etag)
        .Bind(meta.updated)
        .Run();
    // The rowid is that of the insert just above; another insert into a rowid table on this
    // connection in between would make it point elsewhere. The 1 asks for write access.
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(conn_->Handle(), "main", "blobs", "data", sqlite3_last_insert_rowid(conn_->Handle()), 1,
                          &blob) != SQLITE_OK)
      throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(conn_->Handle()));
    // Closes the handle on both ways out, also when reading the file or writing a piece throws.
    std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closer(blob, sqlite3_blob_close);
    CopyFileInPieces(path, size, [&](const char* data, size_t length, size_t offset) {
      if (sqlite3_blob_write(blob, data, static_cast<int>(length), static_cast<int>(offset)) != SQLITE_OK)
        throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(conn_->Handle()));
    });
  }

  void BlobDelete(const std::string& ns, const std::string& name) override {
    Query(*conn_, "DELETE FROM blobs WHERE ns = ? AND name = ?").Bind(ns).Bind(name).Run();
  }

  void EventAppend(int64_t received, const std::string& body) override {
    Query(*conn_, "INSERT INTO events(received, body) VALUES(?, ?)").Bind(received).Bind(body).Run();
  }

  // Pass the last id received as `afterId` to get the next page. AUTOINCREMENT does not reuse ids,
  // so such a position stays valid after rows are deleted. A negative limit means no limit.
  std::vector<StoredEvent> EventList(int64_t afterId, int limit) override {
    Query q(*conn_, "SELECT id, received, body FROM events WHERE id > ? ORDER BY id LIMIT ?");
    q.Bind(afterId).Bind(static_cast<int64_t>(limit));
    std::vector<StoredEvent> out;
    while (q.Step()) out.push_back(StoredEvent{q.Int(0), q.Int(1), q.Text(2)});
    return out;
  }

  void Commit() override {
    conn_->Run("COMMIT");
    // Reached only when COMMIT succeeded; after a failure the transaction still counts as open and
    // the destructor rolls it back.
    open_ = false;
  }

  // Parts of a shared commit: each writer's work between a savepoint and its release.
  void Savepoint() { conn_->Run("SAVEPOINT work"); }
  // Folds the part into the surrounding transaction; it becomes lasting only with the COMMIT.
  void Release() { conn_->Run("RELEASE work"); }
  // ROLLBACK TO undoes the changes but leaves the savepoint in place, so the RELEASE is needed to
  // remove it before the next writer opens one of the same name.
  void RollBackToSavepoint() {
    conn_->Run("ROLLBACK TO work");
    conn_->Run("RELEASE work");
  }

 private:
  // Must bind in the order in which IndexQuery writes its question marks: collection, child, three
  // values for each bound present (low first), then the limit. SQLite reads the default limit of
  // -1 as none.
  static void BindRange(Query& q, const std::string& coll, const std::string& child, const IndexRange& range) {
    q.Bind(coll).Bind(child);
    for (const auto* bound : {&range.low, &range.high}) {
      if (*bound) q.Bind(static_cast<int64_t>((*bound)->type)).Bind((*bound)->num).Bind((*bound)->str);
    }
    q.Bind(static_cast<int64_t>(range.limit));
  }

  void Collect(Query& q, std::vector<TreeRow>* rows) {
    while (q.Step()) {
      TreeRow row{q.Text(0), std::nullopt};
      if (!q.IsNull(1)) row.value = q.Text(1);
      rows->push_back(std::move(row));
    }
  }

  SqliteStore& store_;
  // Borrowed, not owned: a reader goes back to the pool in the destructor, while the writer stays
  // with the store.
  Connection* conn_;
  // Holds the store's write mutex for the life of a write transaction and is empty for a read. As
  // a member it is released after the destructor's body, so the rollback still happens under the
  // lock.
  std::unique_lock<std::mutex> writeLock_;
  bool write_;
  bool open_ = true;
};

// Three separate locks: writeMutex_ covers the writer connection, queueMutex_ the queue with its
// two flags, and readerMutex_ the pool. stopMutex_ serves only to end the checkpointer.
class SqliteStore : public Store {
 public:
  SqliteStore(std::string file, std::string sync) : file_(std::move(file)), sync_(std::move(sync)) {
    // The writer comes first, so the file, its WAL mode and the tables exist before the threads
    // start.
    writer_ = std::make_unique<Connection>(file_, sync_);
    writer_->Exec(kSchema);
    // Checkpoints (which wait for the disk) run on a thread of their own, not inside a commit
    // that every other writer waits for.
    writer_->Exec("PRAGMA wal_autocheckpoint=0");
    checkpointer_ = std::thread([this] { CheckpointLoop(); });
    committer_ = std::thread([this] { CommitLoop(); });
  }

  ~SqliteStore() override {
    {
      // The flag is set under the mutex so that the committer cannot miss it between testing its
      // condition and going to sleep.
      std::lock_guard<std::mutex> lock(queueMutex_);
      closing_ = true;
    }
    queued_.notify_all();
    committer_.join();  // after the writes still queued
    {
      std::lock_guard<std::mutex> lock(stopMutex_);
      // Set only once the committer has ended, so that the closing checkpoint also covers the last
      // commits.
      stopping_ = true;
    }
    stopWake_.notify_all();
    checkpointer_.join();
  }

  std::unique_ptr<StoreTxn> BeginRead() override {
    Connection* conn = TakeReader();
    try {
      // A plain BEGIN takes no snapshot yet; the first SELECT fixes it, and later reads in this
      // transaction see the same state.
      conn->Run("BEGIN");
    } catch (...) {
      // No transaction object exists yet whose destructor would return the connection.
      GiveBack(conn);
      throw;
    }
    return std::make_unique<SqliteTxn>(*this, conn, std::unique_lock<std::mutex>(), false);
  }

  bool Write(const std::string& scope, const std::function<bool(StoreTxn&)>& work,
             const std::function<void()>& committed, const std::string& notice) override;
  void WriteLater(LaterWrite write) override;

  // The scope is ignored, since one mutex excludes all writers of this store. The mutex is not
  // recursive: a thread that already holds a write transaction would block itself here.
  std::unique_ptr<StoreTxn> BeginWrite(const std::string&) override {
    std::unique_lock<std::mutex> lock(writeMutex_);
    // IMMEDIATE takes SQLite's write lock now, so a conflict shows here and not halfway through
    // the work.
    writer_->Run("BEGIN IMMEDIATE");
    return std::make_unique<SqliteTxn>(*this, writer_.get(), std::move(lock), true);
  }

  void Listen(std::function<void(const std::string&, const std::string&)>, std::function<void()>) override {}
  void Publish(const std::string&, const std::string&) override {}
  bool OrdersCommits() const override { return true; }  // the writer lock is held until the transaction goes

  bool Healthy() override {
    try {
      auto txn = BeginRead();
      // The read is the real test, since BEGIN alone does not touch the file. A missing key counts
      // as healthy.
      txn->KvGet("meta", "health");
      return true;
    } catch (const StoreError&) {
      return false;
    }
  }

  bool NoteFailure(const std::exception&) override { return false; }  // the file is never away
  std::string Kind() const override { return "sqlite"; }

  void CheckpointLoop() {
    Connection conn(file_, sync_);
    std::unique_lock<std::mutex> lock(stopMutex_);
    // Wakes every 250 ms for a checkpoint, or at once when the store closes. PASSIVE copies what
    // it can without waiting for readers or writers, so a failed or partial round is made up by a
    // later one.
    while (!stopWake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) {
      try {
        conn.Exec("PRAGMA wal_checkpoint(PASSIVE)");
      } catch (const StoreError&) {
      }
    }
    try {
      // At the end the log is copied over and cut to zero length.
      conn.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const StoreError&) {
    }
  }

  // Opens a new connection when none is free, so the pool grows to the largest number of
  // simultaneous reads and keeps that size.
  Connection* TakeReader() {
    std::lock_guard<std::mutex> lock(readerMutex_);
    if (!freeReaders_.empty()) {
      Connection* conn = freeReaders_.back();
      freeReaders_.pop_back();
      return conn;
    }
    readers_.push_back(std::make_unique<Connection>(file_, sync_));
    return readers_.back().get();
  }

  // The connection must have no open transaction, as the next reader starts with BEGIN.
  void GiveBack(Connection* conn) {
    std::lock_guard<std::mutex> lock(readerMutex_);
    freeReaders_.push_back(conn);
  }

 private:
  // One writer's part in a shared commit.
  struct WriteJob {
    LaterWrite write;
    bool result = false;
    // Null together with a false result means that the work itself chose not to keep its changes.
    std::exception_ptr error;
  };
  using Batch = std::vector<std::unique_ptr<WriteJob>>;
  void CommitLoop();
  void RunAndTell(Batch& batch);
  void RunBatch(const Batch& batch);

  std::string file_;
  std::string sync_;
  std::unique_ptr<Connection> writer_;
  std::mutex writeMutex_;
  std::mutex queueMutex_;
  std::condition_variable queued_;
  Batch queue_;
  bool committing_ = false;  // a batch is being committed, on the committer or a caller
  bool closing_ = false;
  std::thread committer_;
  std::mutex readerMutex_;
  // Owns the readers; freeReaders_ points to the idle ones. The unique_ptrs keep those pointers
  // valid as this vector grows.
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> freeReaders_;
  std::mutex stopMutex_;
  std::condition_variable stopWake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

// Group commit: whoever commits takes every write queued so far into one transaction, each in a
// savepoint of its own, so one commit (and one write of the pages they share) serves them all.
// A write that finds nobody committing is committed at once on the caller's thread, with no
// hand-over; one that comes while a commit runs is queued, and the committer thread takes the
// queue when that commit is done. Nobody waits for a commit that is not their own: each writer
// hears its own outcome when its commit has landed.
void SqliteStore::WriteLater(LaterWrite write) {
  Batch batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::make_unique<WriteJob>(WriteJob{std::move(write), false, nullptr}));
    // Whoever is committing looks at the queue when done. If A commits while B and C arrive, both
    // return here, and the committer then puts them into one transaction.
    if (committing_) return;
    committing_ = true;
    // Can hold more than this write: after an earlier commit, a caller may get the lock before the
    // woken committer does, and then takes the waiting writes along.
    batch.swap(queue_);
  }
  RunAndTell(batch);
  std::lock_guard<std::mutex> lock(queueMutex_);
  committing_ = false;
  // The rest goes to the committer, so this caller pays for one commit only. It must also be woken
  // on closing, as it does not leave while a commit is running.
  if (!queue_.empty() || closing_) queued_.notify_one();
}

// Blocks until this write's outcome is known. Calling it from inside `work`, `committed` or `done`
// would wait for a commit that cannot start before that callback returns.
bool SqliteStore::Write(const std::string& scope, const std::function<bool(StoreTxn&)>& work,
                        const std::function<void()>& committed, const std::string& notice) {
  return AwaitOutcome([&](Done done) { WriteLater(LaterWrite{scope, work, committed, notice, std::move(done)}); });
}

void SqliteStore::CommitLoop() {
  std::unique_lock<std::mutex> lock(queueMutex_);
  for (;;) {
    queued_.wait(lock, [this] { return !committing_ && (!queue_.empty() || closing_); });
    // An empty queue here can only mean closing, so writes queued before the close are still
    // committed.
    if (queue_.empty()) return;
    committing_ = true;
    Batch batch;
    batch.swap(queue_);
    lock.unlock();
    RunAndTell(batch);
    lock.lock();
    committing_ = false;
  }
}

void SqliteStore::RunAndTell(Batch& batch) {
  RunBatch(batch);
  // Told after the transaction object has gone, so the writer lock is already free, but
  // committing_ is still set: a write started from `done` is queued.
  for (const auto& job : batch) job->write.done(job->result, job->error);
  batch.clear();  // the jobs' captures go outside the lock
}

void SqliteStore::RunBatch(const Batch& batch) {
  try {
    auto txn = BeginWrite("");
    // BeginWrite of this store creates a SqliteTxn, and the savepoint calls exist only on that
    // type.
    auto& sqlite = static_cast<SqliteTxn&>(*txn);
    bool alone = batch.size() == 1;  // then the transaction itself is the savepoint
    for (const auto& job : batch) {
      if (!alone) sqlite.Savepoint();
      try {
        job->result = job->write.work(*txn);
      } catch (...) {
        // The result stays false, so only this job's part is undone. Of three jobs whose second
        // throws, the first and third are still committed.
        job->error = std::current_exception();
      }
      if (alone) continue;
      if (job->result)
        sqlite.Release();
      else
        sqlite.RollBackToSavepoint();
    }
    if (alone && !batch[0]->result) return;  // rolled back as the transaction goes
    txn->Commit();
    // Still holding the writer: the events of these commits go out before any later commit.
    for (const auto& job : batch) {
      if (job->result && job->write.committed) job->write.committed();
    }
  } catch (...) {
    // When the transaction cannot begin or commit, all jobs fail together. A job whose own work
    // threw keeps that exception.
    for (const auto& job : batch) {
      job->result = false;
      if (!job->error) job->error = std::current_exception();
    }
  }
}

SqliteTxn::SqliteTxn(SqliteStore& store, Connection* conn, std::unique_lock<std::mutex> writeLock, bool write)
    : store_(store), conn_(conn), writeLock_(std::move(writeLock)), write_(write) {}

// The rollback comes before the return to the pool, so the next reader finds no open transaction.
// A failed rollback is swallowed, because a destructor must not throw.
SqliteTxn::~SqliteTxn() {
  if (open_) {
    try {
      conn_->Run("ROLLBACK");
    } catch (const StoreError&) {
    }
  }
  if (!write_) store_.GiveBack(conn_);
}

}  // namespace

// rfind with position 0 matches "file:" only at the very start. A ":memory:" database would be
// private to each connection, so the readers would not see what the writer stored.
std::unique_ptr<Store> OpenSqliteStore(const std::string& file, const std::string& sync) {
  // Every connection of the pool must see the same database.
  if (file.empty() || file == ":memory:" || file.rfind("file:", 0) == 0)
    throw StoreError("the SQLite store needs a file path, not \"" + file + "\"");
  return std::make_unique<SqliteStore>(file, sync);
}

}  // namespace server
