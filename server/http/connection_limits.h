// What one client address may take from the server: open connections and requests per second
// (a token bucket per address), and the server-wide budget for request bodies held in memory.
// Shared by every event loop; each call takes a short lock or is a single atomic step.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

struct AddressLimits {
  int maxConnections = 256;      // per address; 0: no cap
  double requestsPerSecond = 200;  // refill rate per address; 0: no cap
  double burst = 400;            // bucket size
  std::vector<std::string> trustedProxies;  // exempt from the caps; their X-Forwarded-For counts
};

class AddressTable {
 public:
  explicit AddressTable(AddressLimits limits) : limits_(std::move(limits)) {}

  bool IsTrustedProxy(const std::string& address) const;
  // Counts a new connection; false (counting nothing) when the address has its fill.
  bool OpenConnection(const std::string& address);
  void CloseConnection(const std::string& address);
  // Takes one request token at `nowMs`. 0 when granted, otherwise the whole seconds after which
  // a token will be there (for Retry-After).
  int TakeRequest(const std::string& address, int64_t nowMs);
  // Forgets addresses with no connection and a full bucket, so the table stays small.
  void Prune(int64_t nowMs);

 private:
  struct Entry {
    int connections = 0;
    double tokens = 0;
    int64_t refilledMs = 0;
  };
  void Refill(Entry& entry, int64_t nowMs) const;

  AddressLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

// Bytes of request bodies held in memory by all connections together.
class BodyBudget {
 public:
  explicit BodyBudget(size_t bytes) : capacity_(bytes) {}
  // Reserves `bytes`; false (reserving nothing) when that would pass the budget.
  bool Reserve(size_t bytes);
  void Release(size_t bytes) { used_.fetch_sub(bytes); }
  size_t Used() const { return used_.load(); }

 private:
  size_t capacity_;
  std::atomic<size_t> used_{0};
};

}  // namespace server
