// The end-to-end scripts of content/scripts: each plays a shipped level headless, from the board
// to its end-of-level dialog, through the game's own script runner. Each states its edition with
// a `lang` line, and its name ends in it (*_he.txt, *_en.txt); the game runs the edition the
// script states.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/temp_content.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(LEXICARTA_CONTENT_DIR) / "scripts", error))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The first line of the script that is neither empty nor a comment.
std::string FirstCommand(const fs::path& script) {
  std::ifstream in(script);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line.front() != '#') return line;
  return "";
}

class PlayScript : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(PlayScript, PlaysItsLevelToTheEndOfLevelDialog) {
  if (!fs::exists(fs::path(LEXICARTA_BINARY_DIR) / "src/lexicarta")) GTEST_SKIP() << "lexicarta is not built";
  const std::string& name = GetParam();
  std::string language = name.substr(name.rfind('_') + 1);
  testing_support::TempContent data;
  std::string script = (fs::path(LEXICARTA_CONTENT_DIR) / "scripts" / (name + ".txt")).string();
  ASSERT_EQ(FirstCommand(script), "lang " + language) << name << " does not state its edition first";
  testing_support::GameRun run =
      testing_support::RunGame("--headless --debug --size 270x480 --data-dir " + data.Path() + " --script " + script);
  std::string failures;
  for (size_t at = run.output.find("lexicarta: "); at != std::string::npos; at = run.output.find("lexicarta: ", at + 1))
    failures += run.output.substr(at, run.output.find('\n', at) - at) + "\n";
  EXPECT_EQ(run.exitCode, 0) << failures;
}

INSTANTIATE_TEST_SUITE_P(Content, PlayScript, testing::ValuesIn(Scripts()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
