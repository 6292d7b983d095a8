/*
 * Picks the storage backend from a spec string and supplies the base write path that a backend may
 * override. A write runs its work in one transaction, commits, then announces the change; the
 * deferred form does the same at once on the caller's thread and reports through a callback, which
 * AwaitOutcome can turn back into a blocking call.
 */
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <vector>

#include "server/db/postgres_store.h"
#include "server/db/sqlite_store.h"

namespace server {

std::unique_ptr<Store> OpenStore(const std::string& spec, const std::string& sqliteSync, int connections) {
  // "sqlite:data.db" opens "data.db"; a spec without the prefix goes whole to PostgreSQL, and
  // sqliteSync is then ignored.
  if (spec.rfind("sqlite:", 0) == 0) return OpenSqliteStore(spec.substr(7), sqliteSync);
  return OpenPostgresStore(spec, connections);
}

bool Store::Write(const std::string& scope, const std::function<bool(StoreTxn&)>& work,
                  const std::function<void()>& committed, const std::string& notice) {
  auto txn = BeginWrite(scope);
  // Refused work leaves before the commit, so neither the callback nor the notice runs.
  if (!work(*txn)) return false;
  txn->Commit();
  if (committed) committed();
  // The transaction ends before the notice goes out, but only after `committed` has run.
  txn.reset();
  if (!notice.empty()) Publish("lexicarta_changes", notice);
  return true;
}

void Store::WriteLater(LaterWrite write) {
  bool kept = false;
  std::exception_ptr error;
  try {
    kept = Write(write.scope, write.work, write.committed, write.notice);
  } catch (...) {
    error = std::current_exception();
  }
  // Outside the try, so an exception thrown by `done` itself cannot make it run twice.
  write.done(kept, error);
}

bool AwaitOutcome(const std::function<void(Store::Done)>& start) {
  std::mutex mutex;
  std::condition_variable finished;
  bool over = false, kept = false;
  std::exception_ptr error;
  // May be called on this thread before start returns, as the mutex is not yet held here; if it is
  // never called, the wait below does not end.
  start([&](bool result, std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex);
    kept = result;
    error = failure;
    over = true;
    finished.notify_one();  // under the lock: the waiter cannot leave (and take these) before
  });
  std::unique_lock<std::mutex> lock(mutex);
  finished.wait(lock, [&] { return over; });
  if (error) std::rethrow_exception(error);
  return kept;
}

void CopyFileInPieces(const std::string& path, size_t size,
                      const std::function<void(const char*, size_t, size_t)>& piece) {
  std::ifstream in(path, std::ios::binary);
  // At most 1 MiB in memory: 2.5 MiB arrives as pieces at offsets 0, 1048576 and 2097152, the last
  // 524288 bytes long. Size 0 yields no piece.
  std::vector<char> chunk(std::min<size_t>(size, 1 << 20));
  for (size_t offset = 0; offset < size;) {
    size_t length = std::min(chunk.size(), size - offset);
    // A file shorter than `size` throws here, after earlier pieces were already handed over.
    if (!in.read(chunk.data(), static_cast<std::streamsize>(length))) throw StoreError("cannot read " + path);
    piece(chunk.data(), length, offset);
    offset += length;
  }
}

}  // namespace server
