// Task<T>: the result of work that finishes later, usually on another thread (cloud calls,
// downloads). The producer completes it through a TaskSource from any thread; continuations
// always run on the main thread, through the main-thread queue. A step can co_await a task.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/main_thread_queue.h"

namespace engine {

enum class TaskStatus { Running, Succeeded, Faulted, Canceled };

std::shared_ptr<MainThreadQueue> CurrentMainQueue();

template <class T>
class Task;

namespace detail {

template <class T>
using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct TaskState {
  std::mutex mutex;
  TaskStatus status = TaskStatus::Running;
  std::optional<TaskValue<T>> value;
  std::string error;
  std::vector<std::function<void()>> continuations;
  std::shared_ptr<MainThreadQueue> queue = CurrentMainQueue();

  // Sets the outcome once; `fill` runs under the lock. False when already finished.
  template <class Fill>
  bool Complete(TaskStatus finalStatus, Fill&& fill) {
    std::vector<std::function<void()>> toRun;
    {
      std::lock_guard lock(mutex);
      if (status != TaskStatus::Running) return false;
      fill(*this);
      status = finalStatus;
      toRun.swap(continuations);
    }
    for (auto& c : toRun) Dispatch(std::move(c));
    return true;
  }
  void Dispatch(std::function<void()> continuation) {
    if (queue) queue->Post(std::move(continuation));
    else continuation();
  }
};

}  // namespace detail

template <class T = void>
class Task {
 public:
  using Value = detail::TaskValue<T>;
  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  // A task that is already finished with a value (or, for Task<void>, simply finished).
  template <class... Args>
  static Task FromResult(Args&&... args) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->value.emplace(std::forward<Args>(args)...);
    state->status = TaskStatus::Succeeded;
    return Task(state);
  }
  static Task FromError(std::string error) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->error = std::move(error);
    state->status = TaskStatus::Faulted;
    return Task(state);
  }

  bool IsValid() const { return state_ != nullptr; }
  TaskStatus Status() const {
    if (!state_) return TaskStatus::Canceled;
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }
  // Finished in any way: succeeded, faulted or canceled.
  bool IsCompleted() const { return Status() != TaskStatus::Running; }
  bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
  bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
  bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
  // The value of a succeeded task (a default value otherwise).
  Value Result() const {
    if (!state_) return Value{};
    std::lock_guard lock(state_->mutex);
    return state_->value ? *state_->value : Value{};
  }
  std::string Error() const {
    if (!state_) return "no task";
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }

  // Runs `continuation` on the main thread once this task has finished.
  void ContinueWith(std::function<void(const Task&)> continuation) const {
    if (!state_) return;
    Task self = *this;
    auto run = [self, continuation = std::move(continuation)] { continuation(self); };
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status == TaskStatus::Running) {
        state_->continuations.push_back(std::move(run));
        return;
      }
    }
    state_->Dispatch(std::move(run));
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

// The producing side of a task. Completing twice keeps the first outcome.
template <class T = void>
class TaskSource {
 public:
  TaskSource() : state_(std::make_shared<detail::TaskState<T>>()) {}
  Task<T> GetTask() const { return Task<T>(state_); }

  template <class... Args>
  bool SetResult(Args&&... args) {
    return state_->Complete(TaskStatus::Succeeded,
                            [&](auto& state) { state.value.emplace(std::forward<Args>(args)...); });
  }
  bool SetError(std::string error) {
    return state_->Complete(TaskStatus::Faulted, [&](auto& state) { state.error = std::move(error); });
  }
  bool SetCanceled() {
    return state_->Complete(TaskStatus::Canceled, [](auto&) {});
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace engine
