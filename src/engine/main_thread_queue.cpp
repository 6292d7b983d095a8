/*
 * Threads share one vector under a mutex, held just to append, swap or check, not while work runs.
 */
#include "engine/main_thread_queue.h"

#include <exception>
#include <string>

#include "engine/log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // With the lock released before the loop, work may call Post without deadlocking or growing
    // the batch being walked.
    batch.swap(pending_);
  }
  for (auto& work : batch) {
    // Caught per item, so one failure doesn't drop the rest of the batch.
    try {
      work();
    } catch (const std::exception& error) {
      LogError("queue", std::string("posted work failed: ") + error.what());
    }
  }
}

bool MainThreadQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

}  // namespace engine
