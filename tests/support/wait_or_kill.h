// Waiting for a child process with a time limit: a child that has not ended by then is killed,
// so a hung program fails its test instead of holding it up.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace testing_support {

struct ChildEnd {
  int exitCode = -1;    // -1: killed by a signal, or by the time limit
  bool killed = false;  // the time limit ran out
};

inline ChildEnd WaitOrKill(pid_t pid, double limitSeconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  ChildEnd end;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      end.killed = true;
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  return end;
}

}  // namespace testing_support
