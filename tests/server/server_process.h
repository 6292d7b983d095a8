// A lexicarta-server child process started from a settings file, for the tests that kill or
// double the server.
#pragma once

#include <sys/types.h>

#include <string>

namespace server::testing {

class ServerProcess {
 public:
  // Starts `lexicarta-server serve --config <settingsFile>` and waits until it listens;
  // `openFilesLimit` > 0 sets the child's soft and hard limit of open files first.
  explicit ServerProcess(const std::string& settingsFile, long openFilesLimit = 0);
  ~ServerProcess();
  bool Ok() const { return port_ > 0; }
  int Port() const { return port_; }
  const std::string& Output() const { return output_; }
  void Kill(int signal);  // and wait for it
  pid_t Pid() const { return pid_; }
  // Processor time the process has used so far, in clock ticks.
  long CpuTicks() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string output_;
};

}  // namespace server::testing
