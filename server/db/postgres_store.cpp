#include "server/db/postgres_store.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>
#include <unordered_set>
#include <vector>


namespace server {

namespace {

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS tree(path TEXT COLLATE "C" PRIMARY KEY, parent TEXT COLLATE "C" NOT NULL, value TEXT);
CREATE INDEX IF NOT EXISTS tree_parent ON tree(parent, path);
CREATE TABLE IF NOT EXISTS idx(coll TEXT COLLATE "C" NOT NULL, child TEXT COLLATE "C" NOT NULL,
  key TEXT COLLATE "C" NOT NULL, vtype INTEGER NOT NULL, vnum DOUBLE PRECISION NOT NULL,
  vstr TEXT COLLATE "C" NOT NULL, PRIMARY KEY(coll, child, key));
CREATE INDEX IF NOT EXISTS idx_order ON idx(coll, child, vtype, vnum, vstr, key);
CREATE TABLE IF NOT EXISTS sizes(key TEXT COLLATE "C" NOT NULL, coll TEXT COLLATE "C" NOT NULL, bytes BIGINT NOT NULL,
  PRIMARY KEY(key, coll));
CREATE OR REPLACE FUNCTION lexicarta_require_at_most(player TEXT, cap BIGINT) RETURNS void AS $fn$
DECLARE kept BIGINT;
BEGIN
  SELECT COALESCE(SUM(bytes), 0) INTO kept FROM sizes WHERE key = player;
  IF kept > cap THEN RAISE EXCEPTION 'lexicarta quota exceeded: % %', kept, player; END IF;
END $fn$ LANGUAGE plpgsql;
CREATE TABLE IF NOT EXISTS kv(ns TEXT COLLATE "C" NOT NULL, key TEXT COLLATE "C" NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(ns, key));
CREATE TABLE IF NOT EXISTS blobs(ns TEXT COLLATE "C" NOT NULL, name TEXT COLLATE "C" NOT NULL, data BYTEA NOT NULL,
  ctype TEXT NOT NULL, etag TEXT NOT NULL, updated BIGINT NOT NULL, PRIMARY KEY(ns, name));
CREATE TABLE IF NOT EXISTS events(id BIGSERIAL PRIMARY KEY, received BIGINT NOT NULL, body TEXT NOT NULL);
)SQL";

constexpr long kSchemaLock = 0x4c455831;  // held while creating tables
constexpr int kScopeLocks = 0x4c58;       // first key of the advisory locks of write scopes

// The database cannot be reached at all (every host refused, or none took writes).
class Unreachable : public StoreError {
 public:
  using StoreError::StoreError;
};

// Errors that mean the connection's server went away or cannot take writes now: it crashed, is
// shutting down or starting, or was made a read-only replica in a failover.
bool IsOutage(const std::exception& error) {
  if (dynamic_cast<const pqxx::broken_connection*>(&error) || dynamic_cast<const pqxx::in_doubt_error*>(&error))
    return true;
  const auto* sql = dynamic_cast<const pqxx::sql_error*>(&error);
  if (!sql) return false;
  const std::string state = sql->sqlstate();
  return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03" || state == "25006";
}

// Bounds the connection string leaves unset: a connect that gets no answer gives up, and a
// peer that went silent (its machine lost, a partition) is noticed within seconds, so neither
// a request nor the change listener waits on it for good.
std::string WithTimeouts(const std::string& connection) {
  const std::pair<const char*, const char*> bounds[] = {
      {"connect_timeout", "5"}, {"keepalives_idle", "5"}, {"keepalives_interval", "2"},
      {"keepalives_count", "3"}, {"tcp_user_timeout", "10000"}};
  char* problem = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), &problem);
  if (!options) {
    std::string why = problem ? problem : "out of memory";
    PQfreemem(problem);
    throw StoreError("bad PostgreSQL connection string: " + why);
  }
  bool uri = connection.rfind("postgresql://", 0) == 0 || connection.rfind("postgres://", 0) == 0;
  std::string out = connection;
  for (const auto& [name, value] : bounds) {
    bool set = false;
    for (PQconninfoOption* option = options; option->keyword; ++option)
      if (std::string(option->keyword) == name && option->val && *option->val) set = true;
    if (set) continue;
    if (uri)
      out += std::string(out.find('?') == std::string::npos ? "?" : "&") + name + "=" + value;
    else
      out += std::string(" ") + name + "=" + value;
  }
  PQconninfoFree(options);
  return out;
}

std::string Num(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string ToHex(const std::string& data) {
  std::string hex(data.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  hex.resize(data.size() * 2);
  return hex;
}

std::string FromHex(const std::string& hex) {
  std::string out(hex.size() / 2, '\0');
  size_t length = 0;
  sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), hex.data(), hex.size(), nullptr, &length, nullptr);
  out.resize(length);
  return out;
}

std::string IndexQueryName(bool low, bool high, bool fromEnd) {
  return std::string("idxq_") + (low ? "l" : "") + (high ? "h" : "") + (fromEnd ? "d" : "a");
}

void Prepare(pqxx::connection& conn) {
  conn.prepare("sub_self", "SELECT path, value FROM tree WHERE path = $1");
  conn.prepare("subtree", "SELECT path, value FROM tree WHERE path = $1 OR (path >= $2 AND path < $3) ORDER BY path");
  // The node and below, and the rows of its ancestors (listed in $4, split at \x1f).
  conn.prepare("subtree_up",
               "SELECT path, value FROM tree WHERE path = $1 OR (path >= $2 AND path < $3) "
               "OR path = ANY(string_to_array($4, E'\\x1f')) ORDER BY path");
  conn.prepare("children", "SELECT path, value FROM tree WHERE parent = $1 ORDER BY path");
  conn.prepare("has_children", "SELECT 1 FROM tree WHERE parent = $1 LIMIT 1");
  for (bool low : {false, true}) {
    for (bool high : {false, true}) {
      for (bool fromEnd : {false, true}) {
        std::string sql = "SELECT key FROM idx WHERE coll = $1 AND child = $2";
        int n = 3;
        if (low) {
          sql += " AND (vtype, vnum, vstr) >= ($" + std::to_string(n) + "::integer, $" + std::to_string(n + 1) +
                 "::double precision, $" + std::to_string(n + 2) + "::text COLLATE \"C\")";
          n += 3;
        }
        if (high) {
          sql += " AND (vtype, vnum, vstr) <= ($" + std::to_string(n) + "::integer, $" + std::to_string(n + 1) +
                 "::double precision, $" + std::to_string(n + 2) + "::text COLLATE \"C\")";
          n += 3;
        }
        sql += fromEnd ? " ORDER BY vtype DESC, vnum DESC, vstr DESC, key DESC" : " ORDER BY vtype, vnum, vstr, key";
        sql += " LIMIT $" + std::to_string(n) + "::bigint";
        // The keys with their rows, in one round trip.
        std::string keys = sql;
        keys.replace(0, std::string("SELECT key").size(), "SELECT key, vtype, vnum, vstr");
        conn.prepare("rows_" + IndexQueryName(low, high, fromEnd),
                     "SELECT $1 || '/' || k.key, t.value, t.path IS NOT NULL FROM (" + keys +
                         ") k LEFT JOIN tree t ON t.path = $1 || '/' || k.key" +
                         (fromEnd ? " ORDER BY k.vtype DESC, k.vnum DESC, k.vstr DESC, k.key DESC"
                                  : " ORDER BY k.vtype, k.vnum, k.vstr, k.key"));
      }
    }
  }
  conn.prepare("kv_get", "SELECT value FROM kv WHERE ns = $1 AND key = $2");
  conn.prepare("kv_list", "SELECT key, value FROM kv WHERE ns = $1 ORDER BY key");
  conn.prepare("blob_get", "SELECT encode(data, 'hex'), ctype, etag, updated FROM blobs WHERE ns = $1 AND name = $2");
  conn.prepare("blob_put",
               "INSERT INTO blobs(ns, name, data, ctype, etag, updated) VALUES($1, $2, decode($3, 'hex'), $4, $5, $6) "
               "ON CONFLICT (ns, name) DO UPDATE SET data = EXCLUDED.data, ctype = EXCLUDED.ctype, "
               "etag = EXCLUDED.etag, updated = EXCLUDED.updated");
  conn.prepare("blob_append", "UPDATE blobs SET data = data || decode($3, 'hex') WHERE ns = $1 AND name = $2");
  conn.prepare("event_list", "SELECT id, received, body FROM events WHERE id > $1 ORDER BY id LIMIT $2");
  conn.prepare("notify", "SELECT pg_notify($1, $2)");
}

// The locks of a write scope, taken from the top down (left to right): shared ones on the
// scopes above, then the scope itself. Writers of unrelated scopes go side by side; a writer
// above waits for those below, and back.
std::string ScopeLocks(const std::string& scope) {
  std::vector<std::string> chain;
  for (size_t slash = 0; !scope.empty() && slash != std::string::npos; slash = scope.find('/', slash + 1))
    chain.push_back(slash == 0 ? std::string() : scope.substr(0, slash));
  chain.push_back(scope);
  std::string keys = std::to_string(kScopeLocks);
  std::string sql = "SELECT";
  for (size_t i = 0; i < chain.size(); ++i) {
    // Scope names are paths of the tree: checked keys, but quoted all the same.
    std::string quoted = "'";
    for (char c : chain[i]) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "'";
    bool last = i + 1 == chain.size();
    sql += std::string(i ? "," : "") + (last ? " pg_advisory_xact_lock(" : " pg_advisory_xact_lock_shared(") + keys +
           ", hashtext(" + quoted + "))";
  }
  return sql;
}

class PostgresStore;

// One transaction on one pooled connection. A write transaction's BEGIN and scope locks, and
// its writes, are not sent one by one but kept, as SQL with quoted values, and go out together
// with the next read or with the COMMIT (and the change notice after it). A write of a player's
// record thus costs two round trips: its rules' read with the opening, its writes with the
// COMMIT.
class PostgresTxn : public StoreTxn {
 public:
  PostgresTxn(PostgresStore& store, pqxx::connection* conn, const std::string& opening);
  ~PostgresTxn() override;

  // The ancestors' rows come along in the same round trip and are kept until the next write:
  // the write that follows the rules' read needs them.
  std::vector<TreeRow> ReadSubtree(const std::string& path) override {
    std::vector<std::string> ancestors;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
      ancestors.push_back(path.substr(0, slash));
    std::vector<TreeRow> all, rows;
    if (ancestors.empty()) {
      Collect(Prepared("subtree", path, path + "/", path + "0"), &rows);
      return rows;
    }
    if (pending_.empty()) {
      std::string list;
      for (const auto& ancestor : ancestors) list += (list.empty() ? "" : "\x1f") + ancestor;
      Collect(Prepared("subtree_up", path, path + "/", path + "0", list), &all);
    } else {
      // What waits (the opening, most often) and the read share one round trip.
      std::string list;
      for (const auto& ancestor : ancestors) list += (list.empty() ? "" : ", ") + Q(ancestor);
      Collect(Send("SELECT path, value FROM tree WHERE path = " + Q(path) + " OR (path >= " + Q(path + "/") +
                   " AND path < " + Q(path + "0") + ") OR path IN (" + list + ") ORDER BY path"),
              &all);
    }
    for (const auto& ancestor : ancestors) known_[ancestor] = KnownRow{};
    for (auto& row : all) {
      if (row.path.size() < path.size())
        known_[row.path] = KnownRow{true, row.value};
      else
        rows.push_back(std::move(row));
    }
    return rows;
  }
  std::vector<TreeRow> ReadRows(const std::vector<std::string>& paths) override {
    std::vector<TreeRow> rows;
    if (std::all_of(paths.begin(), paths.end(), [&](const std::string& p) { return known_.count(p) > 0; })) {
      for (const auto& path : paths)
        if (known_[path].exists) rows.push_back(TreeRow{path, known_[path].value});
      return rows;
    }
    for (const auto& path : paths) Collect(Prepared("sub_self", path), &rows);
    return rows;
  }
  std::vector<TreeRow> ReadChildren(const std::string& path) override {
    std::vector<TreeRow> rows;
    Collect(Prepared("children", path), &rows);
    return rows;
  }
  bool HasChildren(const std::string& path) override { return !Prepared("has_children", path).empty(); }
  void DeleteSubtree(const std::string& path) override {
    Defer("DELETE FROM tree WHERE path = " + Q(path) + " OR (path >= " + Q(path + "/") + " AND path < " + Q(path + "0") + ")");
  }
  void DeleteBelow(const std::string& path) override {
    Defer("DELETE FROM tree WHERE path >= " + Q(path + "/") + " AND path < " + Q(path + "0"));
  }
  void DeleteRow(const std::string& path) override { Defer("DELETE FROM tree WHERE path = " + Q(path)); }
  void PutRow(const std::string& path, const std::string& parent, const std::optional<std::string>& value) override {
    Defer("INSERT INTO tree(path, parent, value) VALUES(" + Q(path) + ", " + Q(parent) + ", " +
          (value ? Q(*value) : std::string("NULL")) +
          ") ON CONFLICT (path) DO UPDATE SET parent = EXCLUDED.parent, value = EXCLUDED.value");
  }
  void PutIndex(const std::string& coll, const std::string& child, const std::string& key, const SortKey& sort) override {
    PutIndexes({IndexEntry{coll, child, key, sort}});
  }
  void PutIndexes(const std::vector<IndexEntry>& entries) override {
    std::string rows, sizes;
    for (const auto& e : entries) {
      if (e.child == kBytesChild) {
        sizes += std::string(sizes.empty() ? "" : ",") + "(" + Q(e.key) + "," + Q(e.coll) + "," +
                 std::to_string(static_cast<int64_t>(e.sort.num)) + ")";
      } else {
        rows += std::string(rows.empty() ? "" : ",") + "(" + Q(e.coll) + "," + Q(e.child) + "," + Q(e.key) + "," +
                std::to_string(e.sort.type) + ",'" + Num(e.sort.num) + "'::double precision," + Q(e.sort.str) + ")";
      }
    }
    if (!rows.empty())
      Defer("INSERT INTO idx(coll, child, key, vtype, vnum, vstr) VALUES " + rows +
            " ON CONFLICT (coll, child, key) DO UPDATE SET vtype = EXCLUDED.vtype, vnum = EXCLUDED.vnum, vstr = EXCLUDED.vstr "
            "WHERE (idx.vtype, idx.vnum, idx.vstr) IS DISTINCT FROM (EXCLUDED.vtype, EXCLUDED.vnum, EXCLUDED.vstr)");
    if (!sizes.empty())
      Defer("INSERT INTO sizes(key, coll, bytes) VALUES " + sizes +
            " ON CONFLICT (key, coll) DO UPDATE SET bytes = EXCLUDED.bytes WHERE sizes.bytes <> EXCLUDED.bytes");
  }
  void DeleteIndex(const std::string& coll, const std::string& child, const std::string& key) override {
    if (child == kBytesChild) return Defer("DELETE FROM sizes WHERE key = " + Q(key) + " AND coll = " + Q(coll));
    Defer("DELETE FROM idx WHERE coll = " + Q(coll) + " AND child = " + Q(child) + " AND key = " + Q(key));
  }
  void DeleteIndexBelow(const std::string& coll, const std::string& child) override {
    std::string within = "(coll = " + Q(coll) + " OR (coll >= " + Q(coll + "/") + " AND coll < " + Q(coll + "0") + "))";
    if (child == kBytesChild) return Defer("DELETE FROM sizes WHERE " + within);
    Defer("DELETE FROM idx WHERE " + within + " AND child = " + Q(child));
  }
  int64_t PlayerBytes(const std::string& key) override {
    return Send("SELECT COALESCE(SUM(bytes), 0)::bigint FROM sizes WHERE key = " + Q(key))[0][0].as<int64_t>();
  }
  // Checked by the database just before the COMMIT, in the commit's round trip.
  void RequireAtMost(const std::string& key, int64_t bytes) override {
    checks_.emplace_back(key, bytes);
  }
  std::vector<std::string> QueryIndex(const std::string& coll, const std::string& child, const IndexRange& range) override {
    std::vector<std::string> keys;
    for (const auto& row : QueryIndexRows(coll, child, range)) keys.push_back(row.path.substr(coll.size() + 1));
    return keys;
  }
  std::vector<TreeRow> QueryIndexRows(const std::string& coll, const std::string& child, const IndexRange& range) override {
    Flush();
    pqxx::result result = RunIndexQuery(coll, child, range);
    std::vector<TreeRow> rows;
    for (const auto& row : result) {
      TreeRow out{row[0].as<std::string>(), std::nullopt};
      if (!row[1].is_null()) out.value = row[1].as<std::string>();
      rows.push_back(std::move(out));
    }
    if (range.fromEnd) std::reverse(rows.begin(), rows.end());
    return rows;
  }
  std::optional<std::string> KvGet(const std::string& ns, const std::string& key) override {
    auto result = Prepared("kv_get", ns, key);
    if (result.empty()) return std::nullopt;
    return result[0][0].as<std::string>();
  }
  void KvPut(const std::string& ns, const std::string& key, const std::string& value) override {
    Defer("INSERT INTO kv(ns, key, value) VALUES(" + Q(ns) + ", " + Q(key) + ", " + Q(value) +
          ") ON CONFLICT (ns, key) DO UPDATE SET value = EXCLUDED.value");
  }
  void KvDelete(const std::string& ns, const std::string& key) override {
    Defer("DELETE FROM kv WHERE ns = " + Q(ns) + " AND key = " + Q(key));
  }
  std::vector<std::pair<std::string, std::string>> KvList(const std::string& ns) override {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& row : Prepared("kv_list", ns)) out.emplace_back(row[0].as<std::string>(), row[1].as<std::string>());
    return out;
  }
  std::optional<Blob> BlobGet(const std::string& ns, const std::string& name) override {
    auto result = Prepared("blob_get", ns, name);
    if (result.empty()) return std::nullopt;
    const auto& row = result[0];
    return Blob{FromHex(row[0].as<std::string>()), row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<int64_t>()};
  }
  void BlobPut(const std::string& ns, const std::string& name, const Blob& blob) override {
    Flush();
    txn_->exec_prepared("blob_put", ns, name, ToHex(blob.data), blob.contentType, blob.etag, blob.updated);
  }
  // PostgreSQL has no writes into a stored value, so the pieces are appended one by one.
  void BlobPutFile(const std::string& ns, const std::string& name, const std::string& path, size_t size,
                   const Blob& meta) override {
    Flush();
    txn_->exec_prepared("blob_put", ns, name, "", meta.contentType, meta.etag, meta.updated);
    CopyFileInPieces(path, size, [&](const char* data, size_t length, size_t) {
      txn_->exec_prepared("blob_append", ns, name, ToHex(std::string(data, length)));
    });
  }
  void BlobDelete(const std::string& ns, const std::string& name) override {
    Defer("DELETE FROM blobs WHERE ns = " + Q(ns) + " AND name = " + Q(name));
  }
  void EventAppend(int64_t received, const std::string& body) override {
    Defer("INSERT INTO events(received, body) VALUES(" + std::to_string(received) + ", " + Q(body) + ")");
  }
  std::vector<StoredEvent> EventList(int64_t afterId, int limit) override {
    std::vector<StoredEvent> out;
    for (const auto& row : Prepared("event_list", afterId, limit))
      out.push_back(StoredEvent{row[0].as<int64_t>(), row[1].as<int64_t>(), row[2].as<std::string>()});
    return out;
  }
  void Commit() override { CommitWithNotice(""); }

  // The waiting writes, COMMIT and the notice to other processes, in one round trip. The
  // notice runs after the COMMIT, outside the transaction: inside it, every commit with a
  // notification would wait for the one before.
  void CommitWithNotice(const std::string& notice) {
    std::string sql;
    for (const auto& [key, bytes] : checks_)
      sql += "SELECT lexicarta_require_at_most(" + Q(key) + ", " + std::to_string(bytes) + ");\n";
    sql += "COMMIT";
    if (!notice.empty()) sql += "; SELECT pg_notify('lexicarta_changes', " + Q(notice) + ")";
    try {
      Send(sql);
    } catch (const pqxx::sql_error& e) {
      // The transaction is aborted; the destructor rolls it back.
      std::string what = e.what();
      size_t at = what.find("lexicarta quota exceeded: ");
      if (at == std::string::npos) throw;
      char* rest = nullptr;
      int64_t kept = std::strtoll(what.c_str() + at + 26, &rest, 10);
      std::string key(rest && *rest == ' ' ? rest + 1 : "");
      throw QuotaExceeded(key.substr(0, key.find_first_of("\r\n")), kept);
    }
    inTransaction_ = false;
  }

 private:
  void RollBack();
  std::string Q(const std::string& text) { return txn_->quote(text); }
  void Defer(const std::string& sql) {
    known_.clear();
    if (!inTransaction_) {
      txn_->exec(sql);  // a read transaction writing: there is nothing to batch with
      return;
    }
    pending_ += sql;
    pending_ += ";\n";
  }
  void Flush() {
    if (!pending_.empty()) Send("");
  }
  // Sends what waits and then `sql` in one round trip; answers the result of the last statement.
  pqxx::result Send(const std::string& sql) {
    std::string all;
    all.swap(pending_);
    all += sql;
    began_ = inTransaction_;
    return txn_->exec(all);
  }
  template <typename... Args>
  pqxx::result Prepared(const char* name, Args&&... args) {
    Flush();
    return txn_->exec_prepared(name, std::forward<Args>(args)...);
  }

  pqxx::result RunIndexQuery(const std::string& coll, const std::string& child, const IndexRange& range) {
    std::string name = "rows_" + IndexQueryName(range.low.has_value(), range.high.has_value(), range.fromEnd);
    std::string limit = range.limit < 0 ? "9223372036854775807" : std::to_string(range.limit);
    const auto& l = range.low;
    const auto& h = range.high;
    if (l && h) return txn_->exec_prepared(name, coll, child, l->type, Num(l->num), l->str, h->type, Num(h->num), h->str, limit);
    if (l) return txn_->exec_prepared(name, coll, child, l->type, Num(l->num), l->str, limit);
    if (h) return txn_->exec_prepared(name, coll, child, h->type, Num(h->num), h->str, limit);
    return txn_->exec_prepared(name, coll, child, limit);
  }

  static void Collect(const pqxx::result& result, std::vector<TreeRow>* rows) {
    for (const auto& row : result) {
      TreeRow out{row[0].as<std::string>(), std::nullopt};
      if (!row[1].is_null()) out.value = row[1].as<std::string>();
      rows->push_back(std::move(out));
    }
  }

  PostgresStore& store_;
  pqxx::connection* conn_;
  std::unique_ptr<pqxx::nontransaction> txn_;
  bool inTransaction_ = false;
  bool began_ = false;  // the BEGIN has gone out (it waits in pending_ until the first round trip)
  std::string pending_;
  std::vector<std::pair<std::string, int64_t>> checks_;  // quota checks made at the commit
  // Rows of ancestors read with a subtree, until the next write.
  struct KnownRow {
    bool exists = false;
    std::optional<std::string> value;
  };
  std::map<std::string, KnownRow> known_;
};

class PostgresStore : public Store {
 public:
  PostgresStore(const std::string& connection, int poolSize) : connection_(WithTimeouts(connection)), poolSize_(poolSize) {
    auto conn = Connect();
    {
      pqxx::nontransaction setup(*conn);
      setup.exec("SELECT pg_advisory_lock(" + std::to_string(kSchemaLock) + ")");
      setup.exec(kSchema);
      setup.exec("SELECT pg_advisory_unlock(" + std::to_string(kSchemaLock) + ")");
    }
    Prepare(*conn);
    free_.push_back(conn.get());
    all_.push_back(std::move(conn));
  }

  ~PostgresStore() override {
    listening_ = false;
    if (listener_.joinable()) listener_.join();
  }

  std::unique_ptr<StoreTxn> BeginRead() override { return std::make_unique<PostgresTxn>(*this, Take(), ""); }

  std::unique_ptr<StoreTxn> BeginWrite(const std::string& scope) override {
    return std::make_unique<PostgresTxn>(*this, Take(), "BEGIN; " + ScopeLocks(scope));
  }

  bool Write(const std::string& scope, const std::function<bool(StoreTxn&)>& work,
             const std::function<void()>& committed, const std::string& notice) override {
    auto txn = BeginWrite(scope);
    if (!work(*txn)) return false;
    static_cast<PostgresTxn&>(*txn).CommitWithNotice(notice);
    txn.reset();
    if (committed) committed();
    return true;
  }

  // Returns once the channels are listened to (or after a bound), so that a change made right
  // after start is heard.
  void Listen(std::function<void(const std::string&, const std::string&)> callback,
              std::function<void()> resumed) override {
    callback_ = std::move(callback);
    resumed_ = std::move(resumed);
    listening_ = true;
    listener_ = std::thread([this] { ListenLoop(); });
    std::unique_lock<std::mutex> lock(mutex_);
    available_.wait_for(lock, std::chrono::seconds(10), [this] { return listenerReady_; });
  }

  // A pooled connection may point at a server that went away in a failover; then a fresh
  // connection gets a second try, so the other processes still hear of the change.
  void Publish(const std::string& channel, const std::string& payload) override {
    for (int attempt = 0; attempt < 2; ++attempt) {
      pqxx::connection* conn = nullptr;
      try {
        conn = Take();
        {
          pqxx::nontransaction txn(*conn);
          txn.exec_prepared("notify", channel, payload);
        }
        GiveBack(conn);
        return;
      } catch (const std::exception& e) {
        if (conn) GiveBack(conn);
        if (!NoteFailure(e)) return;
      }
    }
  }

  bool OrdersCommits() const override { return false; }
  bool HasOtherProcesses() const override { return true; }

  bool Healthy() override {
    try {
      auto txn = BeginRead();
      txn->KvGet("meta", "health");
      return true;
    } catch (const std::exception& e) {
      NoteFailure(e);
      return false;
    }
  }

  bool NoteFailure(const std::exception& error) override {
    if (dynamic_cast<const Unreachable*>(&error)) return true;
    if (!IsOutage(error)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    ForgetConnections();
    return true;
  }

  std::string Kind() const override { return "postgresql"; }

  pqxx::connection* Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!free_.empty()) {
        pqxx::connection* conn = free_.back();
        free_.pop_back();
        if (conn->is_open()) return conn;
        Drop(conn);
        continue;
      }
      if (static_cast<int>(all_.size()) < poolSize_) {
        lock.unlock();
        auto conn = Connect();
        Prepare(*conn);
        lock.lock();
        all_.push_back(std::move(conn));
        return all_.back().get();
      }
      available_.wait(lock);
    }
  }

  void GiveBack(pqxx::connection* conn) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A lost connection most likely means its server is gone: the idle ones point at it too.
      if (!conn->is_open()) ForgetConnections();
      if (stale_.erase(conn))
        Drop(conn);
      else
        free_.push_back(conn);
    }
    available_.notify_one();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kConnectPause = std::chrono::milliseconds(250);

  std::unique_ptr<pqxx::connection> Connect() {
    // Right after a failed connect the database is most likely still away: callers are turned
    // away at once instead of each waiting for a connect of its own to fail.
    if (Clock::now().time_since_epoch().count() < retryAt_.load())
      throw Unreachable("PostgreSQL was out of reach a moment ago; try again shortly");
    try {
      return std::make_unique<pqxx::connection>(connection_);
    } catch (const std::exception& e) {
      retryAt_ = (Clock::now() + kConnectPause).time_since_epoch().count();
      throw Unreachable(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
  }

  // Lets go of every connection: the idle ones now, those in use when they come back. Called
  // with mutex_ held.
  void ForgetConnections() {
    for (const auto& conn : all_) stale_.insert(conn.get());
    for (pqxx::connection* conn : free_) {
      stale_.erase(conn);
      Drop(conn);
    }
    free_.clear();
  }

  void Drop(pqxx::connection* conn) {
    all_.erase(std::remove_if(all_.begin(), all_.end(), [&](const auto& c) { return c.get() == conn; }), all_.end());
  }

  class Receiver : public pqxx::notification_receiver {
   public:
    Receiver(pqxx::connection_base& conn, const std::string& channel, PostgresStore& store)
        : pqxx::notification_receiver(conn, channel), store_(store) {}
    void operator()(const std::string& payload, int) override { store_.callback_(channel(), payload); }

   private:
    PostgresStore& store_;
  };

  void ListenLoop() {
    bool lost = false;
    while (listening_) {
      try {
        pqxx::connection conn(connection_);
        Receiver changes(conn, "lexicarta_changes", *this);
        Receiver push(conn, "lexicarta_push", *this);
        Receiver auth(conn, "lexicarta_auth", *this);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          listenerReady_ = true;
        }
        available_.notify_all();
        if (lost && resumed_) resumed_();
        lost = false;
        while (listening_) conn.await_notification(0, 200000);
      } catch (const std::exception&) {
        lost = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    }
  }

  std::string connection_;
  int poolSize_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<pqxx::connection>> all_;
  std::vector<pqxx::connection*> free_;
  std::unordered_set<pqxx::connection*> stale_;  // in use, dropped when given back
  std::atomic<Clock::rep> retryAt_{0};            // no connect before this time
  std::function<void(const std::string&, const std::string&)> callback_;
  std::function<void()> resumed_;
  std::atomic<bool> listening_{false};
  bool listenerReady_ = false;
  std::thread listener_;
};

// Reads run statement by statement, with no BEGIN and COMMIT around them; a write opens its
// transaction with `opening`.
PostgresTxn::PostgresTxn(PostgresStore& store, pqxx::connection* conn, const std::string& opening)
    : store_(store), conn_(conn) {
  try {
    txn_ = std::make_unique<pqxx::nontransaction>(*conn);
    if (!opening.empty()) {
      inTransaction_ = true;
      pending_ = opening + ";\n";
    }
  } catch (...) {
    RollBack();
    txn_.reset();
    store_.GiveBack(conn);
    throw;
  }
}

PostgresTxn::~PostgresTxn() {
  RollBack();
  try {
    txn_.reset();
  } catch (...) {
  }
  store_.GiveBack(conn_);
}

// A transaction left open (its work refused or failed) is rolled back before the connection
// goes back to the pool; one that cannot be is dropped by the pool as broken.
void PostgresTxn::RollBack() {
  if (!inTransaction_ || !txn_) return;
  inTransaction_ = false;
  pending_.clear();
  if (!began_) return;  // nothing reached the database
  try {
    txn_->exec("ROLLBACK");
  } catch (...) {
    conn_->disconnect();
  }
}

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& connection, int poolSize) {
  return std::make_unique<PostgresStore>(connection, poolSize);
}

}  // namespace server
