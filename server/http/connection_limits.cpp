/*
 * Enforces per-address caps and the shared budget for body bytes. OpenConnection counts a
 * connection that CloseConnection gives back, requests draw tokens that Refill restores from
 * elapsed time, and Prune drops idle entries. One mutex guards the table, while BodyBudget works
 * on a single atomic counter.
 */
#include "server/http/connection_limits.h"

#include <algorithm>
#include <cmath>

namespace server {

bool AddressTable::IsTrustedProxy(const std::string& address) const {
  return std::find(limits_.trustedProxies.begin(), limits_.trustedProxies.end(), address) != limits_.trustedProxies.end();
}

bool AddressTable::OpenConnection(const std::string& address) {
  if (limits_.maxConnections <= 0 || IsTrustedProxy(address)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  // A new address starts with a full bucket; refill time 0 tells the first Refill to start its
  // clock then.
  Entry& entry = entries_.try_emplace(address, Entry{0, limits_.burst, 0}).first->second;
  if (entry.connections >= limits_.maxConnections) return false;
  ++entry.connections;
  return true;
}

void AddressTable::CloseConnection(const std::string& address) {
  if (limits_.maxConnections <= 0 || IsTrustedProxy(address)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(address);
  if (it != entries_.end() && it->second.connections > 0) --it->second.connections;
}

void AddressTable::Refill(Entry& entry, int64_t nowMs) const {
  if (entry.refilledMs == 0) entry.refilledMs = nowMs;
  double elapsed = static_cast<double>(nowMs - entry.refilledMs) / 1000.0;
  entry.tokens = std::min(limits_.burst, entry.tokens + elapsed * limits_.requestsPerSecond);
  entry.refilledMs = nowMs;
}

int AddressTable::TakeRequest(const std::string& address, int64_t nowMs) {
  if (limits_.requestsPerSecond <= 0 || IsTrustedProxy(address)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  Entry& entry = entries_.try_emplace(address, Entry{0, limits_.burst, nowMs}).first->second;
  Refill(entry, nowMs);
  if (entry.tokens >= 1) {
    entry.tokens -= 1;
    return 0;
  }
  // With 0.5 tokens left and 0.25 per second, the missing 0.5 takes 2 seconds. The floor of 1
  // keeps a refusal distinct from 0, which means granted.
  return std::max(1, static_cast<int>(std::ceil((1 - entry.tokens) / limits_.requestsPerSecond)));
}

void AddressTable::Prune(int64_t nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    Refill(it->second, nowMs);
    // A new entry would start in this same state, so erasing it loses nothing.
    bool idle = it->second.connections == 0 && it->second.tokens >= limits_.burst;
    it = idle ? entries_.erase(it) : std::next(it);
  }
}

bool BodyBudget::Reserve(size_t bytes) {
  size_t used = used_.load();
  // A failed exchange loads the current total into used, so the budget is checked again before the
  // next try.
  do {
    if (used + bytes > capacity_) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

}  // namespace server
