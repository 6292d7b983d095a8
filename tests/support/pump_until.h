// Runs frames of a runtime until a condition holds, sleeping a little between frames so that
// worker threads can deliver; a safety limit of real time keeps a broken test from hanging.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/runtime.h"

namespace testing_support {

inline bool PumpUntil(engine::Runtime& runtime, const std::function<bool()>& done, double limitSeconds = 20) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    runtime.AdvanceFrame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
