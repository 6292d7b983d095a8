// A step that runs on a runtime's frames for an owner that is not a scene object (a platform
// facility's periodic work), and stops when its owner goes. Keep it as the owner's last member,
// so it stops before the members the step uses are destroyed.
#pragma once

#include "engine/runtime.h"
#include "engine/step.h"

namespace platform {

class RuntimeStep {
 public:
  RuntimeStep(engine::Runtime& runtime, engine::Step step)
      : runtime_(&runtime), handle_(runtime.Steps().Start(this, std::move(step))) {}
  ~RuntimeStep() {
    if (engine::Runtime::Current() == runtime_) runtime_->Steps().Stop(handle_);
  }
  RuntimeStep(const RuntimeStep&) = delete;
  RuntimeStep& operator=(const RuntimeStep&) = delete;

 private:
  engine::Runtime* runtime_;
  engine::StepHandle handle_;
};

}  // namespace platform
