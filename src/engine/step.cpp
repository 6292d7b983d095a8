/*
 * Passes control between coroutine frames: awaiting a Step starts it at once, and its end resumes
 * the awaiting one. The StepRecord follows this through `leaf`, the coroutine to resume next, and
 * `wait`, which the awaiters fill in for the scheduler. An exception ends the whole chain of
 * nested steps.
 */
#include "engine/step.h"

#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

Step& Step::operator=(Step&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Step::~Step() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Step::await_suspend(Handle parent) noexcept {
  StepRecord* record = parent.promise().record;
  handle_.promise().record = record;
  handle_.promise().parent = parent;
  if (record) record->leaf = handle_;
  return handle_;
}

std::coroutine_handle<> Step::promise_type::FinalAwaiter::await_suspend(Handle self) noexcept {
  auto& promise = self.promise();
  StepRecord* record = promise.record;
  // After a failure the parent stays suspended and control returns to the scheduler's Resume,
  // which sees `failed` and finishes the record.
  if (promise.parent && !(record && record->failed)) {
    if (record) record->leaf = promise.parent;
    return promise.parent;
  }
  return std::noop_coroutine();
}

// Runs before the final suspend, so FinalAwaiter already finds `failed` set.
void Step::promise_type::unhandled_exception() {
  std::string what = "unknown error";
  try {
    throw;
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  LogError("step", "a step stopped with an error: " + what);
  if (record) record->failed = true;
}

void WaitAwaiter::await_suspend(Step::Handle self) noexcept {
  StepRecord* record = self.promise().record;
  if (!record) return;
  record->wait = std::move(wait);
  if (Runtime* runtime = Runtime::Current()) {
    record->wait.frame = runtime->FrameCount();
    // `until` arrives as a duration and becomes a deadline: 0.5 awaited at game time 12 gives
    // 12.5.
    if (record->wait.kind == WaitKind::Seconds) record->wait.until += runtime->GameTime();
  }
  record->leaf = self;
}

WaitAwaiter NextFrame() { return {StepWait{WaitKind::NextFrame, 0, 0, {}}}; }
WaitAwaiter EndOfFrame() { return {StepWait{WaitKind::EndOfFrame, 0, 0, {}}}; }
WaitAwaiter WaitSeconds(double seconds) { return {StepWait{WaitKind::Seconds, 0, seconds, {}}}; }
WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {StepWait{WaitKind::Until, 0, 0, std::move(condition)}};
}
WaitAwaiter WaitWhile(std::function<bool()> condition) {
  return WaitUntil([condition = std::move(condition)] { return !condition(); });
}
// An empty handle counts as done, so that wait ends at its first poll.
WaitAwaiter WaitForStep(StepHandle handle) {
  return WaitUntil([handle = std::move(handle)] { return handle.IsDone(); });
}

}  // namespace engine
