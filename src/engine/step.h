// Steps: work that waits and resumes on later frames, written as C++20 coroutines.
//
//   Step FadeIE() {
//     co_await NextFrame();              // the next frame
//     co_await WaitSeconds(0.5);         // game time
//     co_await WaitUntil([&] { return ready; });  // polled once per frame
//     co_await OtherIE();                // a nested step, resumes when it ends
//     auto user = co_await GetUserTask(); // a Task<T>; resumes on the main thread with its value
//     co_await EndOfFrame();             // after this frame's layout and drawing
//   }
//
// A step is started on a Behaviour (Behaviour::StartCoroutine) and stops when it is destroyed.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>

#include "engine/task.h"

namespace engine {

class Behaviour;
struct StepRecord;

class Step {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Step() = default;
  explicit Step(Handle handle) : handle_(handle) {}
  Step(Step&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Step& operator=(Step&& other) noexcept;
  Step(const Step&) = delete;
  ~Step();

  bool IsValid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a step runs it nested inside the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Until };

struct Step::promise_type {
  StepRecord* record = nullptr;           // the scheduler entry this coroutine belongs to
  std::coroutine_handle<> parent;         // the step awaiting this one, if nested

  Step get_return_object() { return Step(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle self) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};

// What a scheduled step is waiting for.
struct StepWait {
  WaitKind kind = WaitKind::None;
  long long frame = 0;      // the frame in which the wait began
  double until = 0;         // game time to resume at (Seconds)
  std::function<bool()> condition;  // polled once per frame (Until)
};

// The state of a started step, shared with its handles.
struct StepRecord {
  Step::Handle root;
  std::coroutine_handle<> leaf;  // the innermost running coroutine
  StepWait wait;
  const void* owner = nullptr;   // the Behaviour it runs on
  bool done = false;
  bool failed = false;
};

// Names a started step, for StopCoroutine and for awaiting it from another step.
class StepHandle {
 public:
  StepHandle() = default;
  explicit StepHandle(std::shared_ptr<StepRecord> record) : record_(std::move(record)) {}
  bool IsValid() const { return record_ != nullptr; }
  bool IsDone() const { return !record_ || record_->done; }
  const std::shared_ptr<StepRecord>& Record() const { return record_; }

 private:
  std::shared_ptr<StepRecord> record_;
};

// --- what a step can wait for

struct WaitAwaiter {
  StepWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Step::Handle self) noexcept;
  void await_resume() const noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter EndOfFrame();
WaitAwaiter WaitSeconds(double seconds);
WaitAwaiter WaitUntil(std::function<bool()> condition);
WaitAwaiter WaitWhile(std::function<bool()> condition);
WaitAwaiter WaitForStep(StepHandle handle);

template <class T>
struct TaskAwaiter {
  Task<T> task;
  bool await_ready() const noexcept { return task.IsCompleted(); }
  void await_suspend(Step::Handle self) noexcept {
    WaitAwaiter{StepWait{WaitKind::Until, 0, 0, [t = task] { return t.IsCompleted(); }}}.await_suspend(self);
  }
  typename Task<T>::Value await_resume() const { return task.Result(); }
};

template <class T>
TaskAwaiter<T> operator co_await(Task<T> task) {
  return TaskAwaiter<T>{std::move(task)};
}

}  // namespace engine
