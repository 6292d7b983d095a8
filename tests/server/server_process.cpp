/*
 * Runs the server binary as a child process and learns its port from what it prints. The
 * constructor forks, sends the child's output into a pipe and reads until the listening line is
 * complete, the pipe ends or 30 seconds pass; without a port Ok stays false. Kill signals the
 * child and waits for it, and the destructor does the same with SIGTERM if it still runs.
 */
#include "server_process.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/wait_or_kill.h"

namespace server::testing {

ServerProcess::ServerProcess(const std::string& settingsFile, long openFilesLimit) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Set between fork and exec, so the limit binds the server and not the test process.
    if (openFilesLimit > 0) {
      rlimit limit{static_cast<rlim_t>(openFilesLimit), static_cast<rlim_t>(openFilesLimit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::string binary = std::string(LEXICARTA_BINARY_DIR) + "/server/lexicarta-server";
    execl(binary.c_str(), binary.c_str(), "serve", "--config", settingsFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held the write end, read would never report the end of the pipe if the child
  // died early.
  close(pipeFds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const std::string marker = "listening on port ";
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{pipeFds[0], POLLIN, 0};
    // Waking every 200 ms lets the loop check its deadline even when the child prints nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[512];
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<size_t>(n));
    size_t at = output_.find(marker);
    // A read may stop in the middle of the number, for example at "port 80" of 8080, so the port
    // counts only once a space follows it.
    if (at != std::string::npos && output_.find(' ', at + marker.size()) != std::string::npos) {
      port_ = std::atoi(output_.c_str() + at + marker.size());
      break;
    }
  }
  close(pipeFds[0]);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) Kill(SIGTERM);
}

long ServerProcess::CpuTicks() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Counted from the field after the command name (which may hold spaces), utime is the 12th
  // and stime the 13th.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 1; i <= 13 && rest >> field; ++i) {
    if (i == 12) utime = std::atol(field.c_str());
    if (i == 13) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

void ServerProcess::Kill(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  constexpr double kStopSeconds = 20;
  if (testing_support::WaitOrKill(pid_, kStopSeconds).killed)
    ADD_FAILURE() << "lexicarta-server had not stopped " << kStopSeconds << " s after signal " << signal;
  // Turns a second Kill and the destructor into no-ops; the id may by then belong to another
  // process.
  pid_ = -1;
}

}  // namespace server::testing
