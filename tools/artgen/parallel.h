#pragma once
// Runs independent jobs of a build step on all cores.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace artgen {

// Calls job(i) for every i below count, spread over the machine's cores, and returns when all
// have run. Jobs are started in index order.
template <typename Job>
void ForEachParallel(size_t count, const Job& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < count; i = next++) job(i);
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads && t < count; ++t) workers.emplace_back(work);
  work();
  for (auto& worker : workers) worker.join();
}

}  // namespace artgen
