// Runs the started steps of a runtime: resumes each when what it waits for has come.
#pragma once

#include <memory>
#include <vector>

#include "engine/step.h"

namespace engine {

class StepScheduler {
 public:
  ~StepScheduler();
  StepHandle Start(const void* owner, Step step);
  void Stop(const StepHandle& handle);
  void StopAllOf(const void* owner);
  // Resumes steps waiting for a later frame, for game time, or for a condition.
  void ResumeFrame(long long frame, double time);
  // Resumes steps waiting for the end of this frame.
  void ResumeEndOfFrame(long long frame);
  size_t RunningCount() const;

 private:
  void Resume(StepRecord& record);
  void Finish(StepRecord& record);
  void Compact();

  std::vector<std::shared_ptr<StepRecord>> records_;
  StepRecord* running_ = nullptr;
};

}  // namespace engine
