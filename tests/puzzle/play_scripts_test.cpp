// The end-to-end scripts of content/scripts: each plays a shipped level headless, from the board
// to its end-of-level dialog, through the game's own script runner. A script named *_he.txt runs
// the Hebrew edition, *_en.txt the English one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

class PlayScript : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(PlayScript, PlaysItsLevelToTheEndOfLevelDialog) {
  if (!fs::exists(fs::path(LEXICARTA_BINARY_DIR) / "src/lexicarta")) GTEST_SKIP() << "lexicarta is not built";
  const std::string& name = GetParam();
  std::string language = name.substr(name.rfind('_') + 1);
  testing_support::TempContent data;
  std::string script = (fs::path(LEXICARTA_CONTENT_DIR) / "scripts" / (name + ".txt")).string();
  testing_support::GameRun run = testing_support::RunGame("--headless --debug --lang " + language + " --size 270x480 --data-dir " + data.Path() +
                    " --script " + script);
  std::string failures;
  for (size_t at = run.output.find("lexicarta: "); at != std::string::npos; at = run.output.find("lexicarta: ", at + 1))
    failures += run.output.substr(at, run.output.find('\n', at) - at) + "\n";
  EXPECT_EQ(run.exitCode, 0) << failures;
}

INSTANTIATE_TEST_SUITE_P(Content, PlayScript, testing::ValuesIn(Scripts()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
