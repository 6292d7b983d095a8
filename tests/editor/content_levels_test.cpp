// Every level that ships must hold up: each edition's folder loads in map order, `level solve`
// and `level validate` find every word of every level file, and `level check` finds no error.
#include <gtest/gtest.h>

#include "editor/editor_test_support.h"
#include "tools/level_editor/level_folder.h"

namespace lex::editor {
namespace {

namespace fs = std::filesystem;

// LEXICARTA_CONTENT_DIR has to be defined by the build as a path, or this does not compile.
const fs::path kLevelsDir = fs::path(LEXICARTA_CONTENT_DIR) / "levels";

std::vector<fs::path> LevelFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kLevelsDir)) {
    // The order file is JSON too, but it holds a list of names and not a level.
    if (entry.path().extension() == ".json" && entry.path().filename() != kOrderFileName) files.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting makes failures appear in the same order on
  // each run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ShippedLevels, SolveFindsEveryWordOfEveryLevel) {
  const std::vector<fs::path> files = LevelFiles();
  // Without this, a wrong or empty content folder would let the loop below pass without having
  // checked anything.
  EXPECT_FALSE(files.empty());
  for (const fs::path& file : files) {
    const auto solve = testing::RunCli({"level", "solve", file.string()});
    EXPECT_EQ(solve.code, 0) << file.string() << ":\n" << solve.err;
    const auto validate = testing::RunCli({"level", "validate", file.string()});
    EXPECT_EQ(validate.code, 0) << file.string() << ":\n" << validate.err;
  }
}

TEST(ShippedLevels, CheckFindsNoErrorInEitherEdition) {
  for (const char* edition : {"he", "en"}) {
    const auto check = testing::RunCli({"level", "check", (kLevelsDir / edition).string()});
    std::string errors;
    // A check prints warnings as well. Only the error lines are kept, so the failure message shows
    // what has to be mended.
    std::istringstream lines(check.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(": error: ") != std::string::npos) errors += line + "\n";
    }
    EXPECT_EQ(check.code, 0) << edition << ":\n" << errors;
  }
}

TEST(ShippedLevels, EveryEditionFolderListsAllItsLevels) {
  for (const char* edition : {"he", "en"}) {
    std::string error;
    const auto folder = LoadLevelFolder(kLevelsDir / edition, error);
    ASSERT_TRUE(folder) << error;
    EXPECT_FALSE(folder->levels.empty()) << edition;
    // A level file missing from the order list produces a warning, so an empty list of warnings is
    // what proves that all are listed.
    EXPECT_EQ(folder->warnings, std::vector<std::string>{}) << edition;
    for (const FolderLevel& level : folder->levels) {
      // Catches a level placed in the wrong edition's folder, or one whose isEnglish flag was
      // forgotten.
      EXPECT_EQ(level.source.level.isEnglish, std::string(edition) == "en") << level.file.string();
    }
  }
}

}  // namespace
}  // namespace lex::editor
