/*
 * Tests the levels-file commands, which edit and query the ordered list of level names in
 * levels.json. Run puts the command and path before the words of each step, so a test reads as a
 * series of edits to one file. An exit code of 1 means the list did not allow the request, and 2
 * means the file or the arguments could not be used.
 */
#include <gtest/gtest.h>

#include "editor/editor_test_support.h"

namespace lex::editor {
namespace {

using testing::EditorTest;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

class LevelsFileTest : public EditorTest {
 protected:
  testing::CliResult Run(std::vector<std::string> words) {
    // The words are taken by value, so the insertion changes a copy: {"append", "Level_1"} becomes
    // levels-file, the path, append, Level_1.
    words.insert(words.begin(), {"levels-file", Path("levels.json")});
    return RunCli(words);
  }
};

// Each step works on the list the last one left. The first append starts without a file; the swap
// gives 3, 2, 1 and the removal 3, 1, so the zero-based index of Level_1 is 1.
TEST_F(LevelsFileTest, AppendSwapRemoveIndexAndList) {
  EXPECT_EQ(Run({"append", "Level_1"}).code, 0);
  EXPECT_EQ(Run({"append", "Level_2"}).code, 0);
  EXPECT_EQ(Run({"append", "Level_3"}).code, 0);
  EXPECT_EQ(ReadFile(Path("levels.json")), "{\n  \"levelsList\": [\n    \"Level_1\",\n    \"Level_2\",\n    \"Level_3\"\n  ]\n}\n");
  EXPECT_EQ(Run({"swap", "Level_1", "Level_3"}).code, 0);
  EXPECT_EQ(Run({"remove", "Level_2"}).code, 0);
  EXPECT_EQ(Run({"list"}).out, "Level_3\nLevel_1\n");
  const auto index = Run({"index", "Level_1"});
  EXPECT_EQ(index.code, 0);
  EXPECT_EQ(index.out, "1\n");
  EXPECT_EQ(Run({"remove", "Level_1"}).code, 0);
  EXPECT_EQ(Run({"remove", "Level_3"}).code, 0);
  // An emptied list stays in the file as [] on one line.
  EXPECT_EQ(ReadFile(Path("levels.json")), "{\n  \"levelsList\": []\n}\n");
}

TEST_F(LevelsFileTest, RefusedChangesLogTheirReasonOnStandardError) {
  // Written on one line, unlike the writer's layout, so even a rewrite with the same names would
  // fail the comparison below.
  const std::string listed = "{\"levelsList\": [\"Level_1\", \"Level_2\"]}";
  WriteFile(Path("levels.json"), listed);
  struct Case {
    std::vector<std::string> words;
    std::string log;
  };
  const Case cases[] = {
      {{"append", "Level_2"}, "Level_ID already exists!\n"},
      {{"swap", "Level_1", "Level_9"}, "One of the levels doesn't exists in the list!\n"},
      {{"index", "Level_9"}, ""},
  };
  for (const Case& c : cases) {
    const auto result = Run(c.words);
    EXPECT_EQ(result.code, 1) << c.words[0];
    EXPECT_EQ(result.err, c.log);
    EXPECT_EQ(ReadFile(Path("levels.json")), listed) << c.words[0];
  }
  // A failed index query answers -1 on standard output and logs nothing.
  EXPECT_EQ(Run({"index", "Level_9"}).out, "-1\n");

  // Removing what is not listed still writes the file, with the same list.
  const auto removed = Run({"remove", "Level_9"});
  EXPECT_EQ(removed.code, 1);
  EXPECT_EQ(removed.err, "Exception was thrown, LevelID is probably not in the list\n");
  EXPECT_EQ(Run({"list"}).out, "Level_1\nLevel_2\n");
}

TEST_F(LevelsFileTest, AFileThatIsNotALevelsFileIsAUsageError) {
  EXPECT_EQ(Run({"list"}).code, 2);
  // The entry is a number, not a string, so append must refuse the file and leave it as it was.
  WriteFile(Path("levels.json"), "{\"levelsList\": [1]}");
  const auto result = Run({"append", "Level_1"});
  EXPECT_EQ(result.code, 2);
  EXPECT_NE(result.err.find("not a levels file"), std::string::npos);
  EXPECT_EQ(ReadFile(Path("levels.json")), "{\"levelsList\": [1]}");
  EXPECT_EQ(Run({"swap", "Level_1"}).code, 2);
  EXPECT_EQ(Run({"shuffle"}).code, 2);
}

}  // namespace
}  // namespace lex::editor
