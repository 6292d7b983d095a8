/*
 * Runs the catalogue command on small level folders and compares its text exactly, so spacing and
 * line breaks in the expected strings matter. LevelJson makes the levels, WriteLevel puts them in
 * the folder, and levels.json, where a test writes one, gives their order. The print, info, types
 * and coins actions only report, while sort writes levels.json, which the test then reads back
 * through the levels-file command. The last test covers folders whose names and order file
 * disagree.
 */
#include <gtest/gtest.h>

#include "editor/editor_test_support.h"

namespace lex::editor {
namespace {

using testing::EditorTest;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

// Builds a level with three two-letter words, each a row of the grid. The extra text goes straight
// after the last field, so it must start with a comma. std::to_string writes 2 as 2.000000, which
// the catalogue prints as 2. Keep the spelling of the difficulty key, as the printed value comes
// through it.
std::string LevelJson(const std::string& kind, float difficulty, const std::string& extra = "") {
  return R"({"levelType": ")" + kind + R"(", "levelDifficulity": )" + std::to_string(difficulty) +
         R"(, "words": ["AB", "CD", "EF"], "lettersMatrix": [["A", "B"], ["C", "D"], ["E", "F"]])" + extra + "}";
}

class CatalogueTest : public EditorTest {};

TEST_F(CatalogueTest, PrintsTheMapLevelsInTheOrderOfTheLevelsFile) {
  WriteLevel("Level_1", LevelJson("Riddle", 2));
  WriteLevel("Level_2", LevelJson("Proverb", 1, R"(, "isGoldLevel": true, "levelImage": "a.png")"));
  WriteLevel("Daily_1", LevelJson("Riddle", 1, R"(, "isDailyLevel": true)"));
  // The daily level stands between the two map levels. It is left out of the output and takes no
  // number, so Level_1 still gets index 1.
  WriteFile(directory / "levels" / "levels.json", R"({"levelsList": ["Level_2", "Daily_1", "Level_1"]})");
  const auto print = RunCli({"catalogue", "print", Folder()});
  EXPECT_EQ(print.code, 0) << print.err;
  EXPECT_EQ(print.out,
            "\nind: 0 ImgName: a.png Name is: Level_2   Diff is: 1   Level Type: Proverb IsGold: true"
            "\nind: 1 Name is: Level_1   Diff is: 2   Level Type: Riddle IsGold: false\n");
  EXPECT_EQ(RunCli({"catalogue", "info", Folder()}).out,
            " \n level: Level_2, type: Proverb \n level: Level_1, type: Riddle\n");
  // Numbers here start at 1, while print counts from 0.
  EXPECT_EQ(RunCli({"catalogue", "types", Folder()}).out,
            " \n level_num: 1, level_name: Level_2, type: Proverb \n level_num: 2, level_name: Level_1, type: Riddle\n");
}

TEST_F(CatalogueTest, CoinsAddUpTheLevelsAfterTheTutorial) {
  // Difficulty 0 and three words in every level, so the expected sums depend only on which levels
  // count. Levels 1 to 5 pay nothing; 6 and 7 pay 15 each.
  for (int i = 1; i <= 7; ++i) WriteLevel("Level_" + std::to_string(i), LevelJson("Riddle", 0));
  // Levels 6 and 7 pay 4 + 4 for the first two words and 1 + 2 * 3 for the last.
  EXPECT_EQ(RunCli({"catalogue", "coins", Folder()}).out, "coins: 30\n");
  // The limit is inclusive: up to 6 still counts level 6, which gives 15.
  EXPECT_EQ(RunCli({"catalogue", "coins", Folder(), "--until", "6"}).out, "coins: 15\n");
  EXPECT_EQ(RunCli({"catalogue", "coins", Folder(), "--until", "many"}).code, 2);
  // The option belongs to coins, and print refuses it instead of ignoring it.
  EXPECT_EQ(RunCli({"catalogue", "print", Folder(), "--until", "6"}).code, 2);
}

TEST_F(CatalogueTest, SortWritesTheNewOrderIntoTheLevelsFile) {
  WriteLevel("Level_1", LevelJson("RelatedWords", 3));
  WriteLevel("Level_2", LevelJson("Riddle", 2));
  WriteLevel("Level_3", LevelJson("Proverb", 1));
  // The second proverb, and the harder one. The single round takes Level_3 as its proverb, so no
  // place remains for this level. The round gives Level_2, Level_3, Level_1, and moving Level_1 to
  // index 1 gives the order expected below.
  WriteLevel("Level_4", LevelJson("Proverb", 4));
  WriteLevel("VIP_1", LevelJson("Riddle", 0, R"(, "isVIP": true)"));
  const auto sort = RunCli({"catalogue", "sort", Folder()});
  // Leaving a level out is reported on the error stream but does not make the command fail.
  EXPECT_EQ(sort.code, 0) << sort.err;
  EXPECT_NE(sort.err.find("left out of the map order: Level_4\n"), std::string::npos) << sort.err;
  // A round of riddle, proverb and related words, then the fixed move of Level_1 to index 1; the
  // VIP level keeps its place after the map levels.
  EXPECT_EQ(RunCli({"levels-file", (directory / "levels" / "levels.json").string(), "list"}).out,
            "Level_2\nLevel_1\nLevel_3\nVIP_1\n");
}

TEST_F(CatalogueTest, WithoutALevelsFileNumbersInNamesCountByValue) {
  // Compared as text, Level_10 would come before Level_2. The expected order is 1, 2, 10.
  for (const char* name : {"Level_10", "Level_2", "Level_1"}) WriteLevel(name, LevelJson("Riddle", 0));
  EXPECT_EQ(RunCli({"catalogue", "info", Folder()}).out,
            " \n level: Level_1, type: Riddle \n level: Level_2, type: Riddle \n level: Level_10, type: Riddle\n");
}

TEST_F(CatalogueTest, AFolderThatDoesNotHoldUpIsAUsageError) {
  WriteLevel("Level_1", LevelJson("Riddle", 0));
  // The name field overrides the file name, so Other.json clashes with Level_1.json.
  WriteLevel("Other", LevelJson("Riddle", 0, R"(, "name": "Level_1")"));
  auto result = RunCli({"catalogue", "print", Folder()});
  EXPECT_EQ(result.code, 2);
  EXPECT_NE(result.err.find("are both named Level_1"), std::string::npos) << result.err;

  // The clash has to go first, or the next run would not get as far as the order file.
  std::filesystem::remove(directory / "levels" / "Other.json");
  WriteFile(directory / "levels" / "levels.json", R"({"levelsList": ["Level_1", "Level_5"]})");
  result = RunCli({"catalogue", "print", Folder()});
  EXPECT_EQ(result.code, 2);
  EXPECT_NE(result.err.find("lists Level_5, but no level file in the folder has that name"), std::string::npos);

  WriteLevel("Level_2", LevelJson("Riddle", 0));
  // The opposite mismatch is milder: a listed level without a file is an error, but a file that is
  // not listed only gives a warning and code 0.
  WriteFile(directory / "levels" / "levels.json", R"({"levelsList": ["Level_1"]})");
  result = RunCli({"catalogue", "info", Folder()});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err, "Level_2.json (Level_2) is not listed in levels.json and is left out\n");

  EXPECT_EQ(RunCli({"catalogue", "print", Path("nowhere")}).code, 2);
  EXPECT_EQ(RunCli({"catalogue", "shuffle", Folder()}).code, 2);
}

}  // namespace
}  // namespace lex::editor
