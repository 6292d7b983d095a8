/*
 * RunCli passes a list of words to RunEditor with string streams in place of the standard ones, so
 * a test can compare exit code, output and errors without starting a process. EditorTest creates
 * an empty folder before each test and removes it afterwards. Path, Folder and WriteLevel build
 * names inside that folder, and the free functions ReadFile and WriteFile work on any path.
 */
#pragma once
// Runs the editor command line in-process and gives each test a scratch folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/level_editor/editor_commands.h"

namespace lex::editor::testing {

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

// The words start with the command, such as bundle or level, and do not include a program name.
inline CliResult RunCli(const std::vector<std::string>& words) {
  std::ostringstream out;
  std::ostringstream err;
  CliResult result;
  result.code = RunEditor(words, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Creates missing parent folders and replaces an existing file.
inline void WriteFile(const std::filesystem::path& file, const std::string& contents) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id with the suite and test names keeps tests that run at the same time out of
    // each other's folders.
    directory = std::filesystem::temp_directory_path() /
                ("lexicarta_editor_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left under the same name.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::string Path(const std::string& name) const { return (directory / name).string(); }
  // A level folder "levels" in the scratch folder, and a level file in it.
  std::string Folder() const { return (directory / "levels").string(); }
  void WriteLevel(const std::string& name, const std::string& json) { WriteFile(directory / "levels" / (name + ".json"), json); }

  std::filesystem::path directory;
};

}  // namespace lex::editor::testing
