/*
 * Keeps a record for each started step and resumes its innermost coroutine when its wait is over.
 * Start runs a step at once up to its first wait; the two frame passes carry it on from there.
 * Finish marks a record done, and Compact, at the end of each pass, drops finished records and any
 * frames still left.
 */
#include "engine/step_scheduler.h"

#include <algorithm>

namespace engine {

StepScheduler::~StepScheduler() {
  for (auto& record : records_) Finish(*record);
}

StepHandle StepScheduler::Start(const void* owner, Step step) {
  auto record = std::make_shared<StepRecord>();
  record->root = step.Release();
  if (!record->root) {
    record->done = true;
    return StepHandle(record);
  }
  record->root.promise().record = record.get();
  record->leaf = record->root;
  record->owner = owner;
  records_.push_back(record);
  Resume(*record);
  return StepHandle(record);
}

void StepScheduler::Stop(const StepHandle& handle) {
  if (handle.Record()) Finish(*handle.Record());
}

void StepScheduler::StopAllOf(const void* owner) {
  for (auto& record : records_)
    if (record->owner == owner) Finish(*record);
}

void StepScheduler::ResumeFrame(long long frame, double time) {
  const size_t count = records_.size();  // steps started during this pass wait for the next one
  for (size_t i = 0; i < count; ++i) {
    StepRecord& record = *records_[i];
    // A wait begun in frame 7 is first looked at in frame 8, even if its condition already holds.
    if (record.done || record.wait.frame >= frame) continue;
    const StepWait& wait = record.wait;
    bool ready = false;
    switch (wait.kind) {
      case WaitKind::None:
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Seconds: ready = time >= wait.until; break;
      case WaitKind::Until: ready = !wait.condition || wait.condition(); break;
      case WaitKind::EndOfFrame: break;
    }
    // `done` is tested again because the condition just polled may itself have stopped this step.
    if (ready && !record.done) Resume(record);
  }
  Compact();
}

void StepScheduler::ResumeEndOfFrame(long long frame) {
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    StepRecord& record = *records_[i];
    // Unlike ResumeFrame, this accepts waits begun in the same frame.
    if (!record.done && record.wait.kind == WaitKind::EndOfFrame && record.wait.frame <= frame) Resume(record);
  }
  Compact();
}

size_t StepScheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [](auto& r) { return !r->done; }));
}

void StepScheduler::Resume(StepRecord& record) {
  // Resumes can nest, as when a running step starts another, so the outer record is put back
  // afterwards.
  StepRecord* outer = running_;
  running_ = &record;
  // Cleared before resuming, because the coroutine stores its next wait while it runs.
  record.wait = StepWait{};
  record.leaf.resume();
  running_ = outer;
  if (record.failed || record.root.done()) Finish(record);
}

void StepScheduler::Finish(StepRecord& record) {
  if (record.done) return;
  record.done = true;
  // Destroying a coroutine that is still executing is undefined behaviour, so `root` stays set for
  // Compact to destroy.
  if (running_ == &record) return;  // a step stopping itself: its frame goes once it suspends
  if (record.root) record.root.destroy();
  record.root = {};
}

void StepScheduler::Compact() {
  for (auto& record : records_)
    if (record->done && record->root && running_ != record.get()) {
      record->root.destroy();
      record->root = {};
    }
  std::erase_if(records_, [this](auto& r) { return r->done && !r->root && running_ != r.get(); });
}

}  // namespace engine
