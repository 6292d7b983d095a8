// Runs the built game (`build/<preset>/src/lexicarta`) with arguments, as a separate process,
// and answers its exit code and everything it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing_support {

struct GameRun {
  int exitCode = -1;
  std::string output;
};

inline GameRun RunGame(const std::string& arguments) {
  GameRun run;
  std::string command = std::string(LEXICARTA_BINARY_DIR) + "/src/lexicarta " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  while (size_t read = fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), read);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace testing_support
