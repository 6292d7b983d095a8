// Runs the built game (`build/<preset>/src/lexicarta`) with arguments, as a separate process
// with no terminal, and answers its exit code and everything it printed. A game that has not
// ended within the time limit is killed, and the run fails with a line that says so.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/wait_or_kill.h"

extern char** environ;

namespace testing_support {

struct GameRun {
  int exitCode = -1;
  std::string output;
};

// Starts the game in the background with its output going to `outputFile`: its process id, or
// -1 when it could not start.
inline pid_t StartGame(const std::vector<std::string>& arguments, const std::string& outputFile) {
  std::vector<std::string> words = {std::string(LEXICARTA_BINARY_DIR) + "/src/lexicarta"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);  // never a terminal
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline GameRun RunGame(const std::vector<std::string>& arguments, double limitSeconds = 180) {
  const std::string program = std::string(LEXICARTA_BINARY_DIR) + "/src/lexicarta";
  static int runs = 0;
  const std::string outputFile = (std::filesystem::temp_directory_path() /
                                  ("lexicarta-run-" + std::to_string(getpid()) + "-" + std::to_string(runs++) + ".out"))
                                     .string();
  GameRun run;
  const pid_t pid = StartGame(arguments, outputFile);
  const bool started = pid > 0;
  const ChildEnd end = started ? WaitOrKill(pid, limitSeconds) : ChildEnd{};
  run.exitCode = end.exitCode;
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  run.output = started ? text.str() : "cannot start " + program + "\n";
  if (end.killed) run.output += "the game had not ended after " + std::to_string(static_cast<int>(limitSeconds)) + " s and was killed\n";
  std::remove(outputFile.c_str());
  return run;
}

}  // namespace testing_support
