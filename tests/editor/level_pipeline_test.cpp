// level check and level difficulty, the content pipeline's commands over a whole edition folder.
// Their output is read by scripts, so these tests pin it line for line.
#include <gtest/gtest.h>

#include "editor/editor_test_support.h"
#include "puzzle/level_source.h"
#include "puzzle/word_placement.h"
#include "tools/level_editor/level_difficulty.h"

namespace lex::editor {
namespace {

using testing::EditorTest;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

// Fixture for commands that take a folder of levels. Folder() is the levels directory as text, the
// form in which the commands print it; levels.json inside it gives the order of the map.
class PipelineTest : public EditorTest {
 protected:
  // A level of `kind` whose one word lies along the top row of a 3x2 grid, with a picture and
  // a meaning, so that only what a test sets up is reported.
  void WriteSmallLevel(const std::string& name, const std::string& kind, const std::string& word,
                       const std::string& extra = "") {
    // The grid is fixed, so the word alone decides whether the level solves: CAT and DOG read
    // forwards, GOD reads backwards and COW is not there. The extra text lands just before the
    // closing brace, so it must begin with a comma.
    WriteLevel(name, R"({"isEnglish": true, "levelType": ")" + kind + R"(", "levelImage": {"card": "?"}, "words": [")" +
                         word + R"("], "wordMeanings": ["A meaning."], "lettersMatrix": [["C", "A", "T"], ["D", "O", "G"]])" +
                         extra + "}");
  }
  // Builds the label that check puts before a problem of one level: the name, then its path in
  // brackets.
  std::string Where(const std::string& name) const { return name + " (" + Folder() + "/" + name + ".json)"; }
};

// The levels are chosen so that each problem shows up once: Levels 1 to 4 make a run of four
// Riddles, Level_5 asks for COW, and CAT and DOG are answers in several levels. The kinds and
// words have to be changed with the expected text, since one change can add or remove a warning
// elsewhere.
TEST_F(PipelineTest, CheckListsEveryProblemOnALineThenTheCount) {
  WriteSmallLevel("Level_1", "Riddle", "CAT");
  WriteSmallLevel("Level_2", "Riddle", "DOG");
  WriteSmallLevel("Level_3", "Riddle", "CAT");
  WriteSmallLevel("Level_4", "Riddle", "GOD");
  WriteSmallLevel("Level_5", "Proverb", "COW");
  // Even numbers become RelatedWords and odd ones Proverb, so no second run of one kind forms
  // after Level_5.
  for (int n = 6; n <= 9; ++n) WriteSmallLevel("Level_" + std::to_string(n), n % 2 ? "Proverb" : "RelatedWords", "DOG");
  // A daily level is counted apart from the map. Its CAT still joins the repeated answers, but its
  // word search does not end the gap reported for map levels 1 to 9.
  WriteSmallLevel("Daily_1", "WordSearch", "CAT", R"(, "isDailyLevel": true, "wordsearchImages": [{"emoji": "🐈"}])");
  // This file is not named in levels.json, yet check reports it, so the folder itself is read as
  // well. The parser stops at column 2 because a leading n could still have begun null.
  WriteFile(directory / "levels" / "notes.json", "not a level");
  WriteFile(directory / "levels" / "levels.json",
            R"({"levelsList": ["Level_1", "Level_2", "Level_3", "Level_4", "Level_5", "Level_6", "Level_7", "Level_8",
                               "Level_9", "Daily_1"]})");

  const auto check = RunCli({"level", "check", Folder()});
  EXPECT_EQ(check.code, 1);
  const std::string dir = Folder();
  // Errors come before warnings, and the two errors are what make the exit code 1.
  EXPECT_EQ(check.out,
            dir + ": error: " + dir + "/notes.json: not valid JSON: parse error at line 1, column 2: syntax error while "
                "parsing value - invalid literal; last read: 'no'\n" +
            Where("Level_5") + ": error: word \"COW\" is not found in the grid\n" +
            dir + ": warning: answer \"CAT\" is in 3 levels: Level_1, Level_3, Daily_1 (fine only where it means something else)\n" +
            dir + ": warning: answer \"DOG\" is in 5 levels: Level_2, Level_6, Level_7, Level_8, Level_9 (fine only where it "
                  "means something else)\n" +
            dir + ": warning: map levels 1 to 4 (Level_1 to Level_4) are all Riddle: at most 3 of a kind in a row\n" +
            dir + ": warning: map levels 1 to 9 (Level_1 to Level_9) hold no word search: about every fifth level should be one\n"
            "checked 10 levels (9 map, 1 daily, 0 VIP): 2 errors, 4 warnings\n");

  // Unlike difficulty, check takes neither a single level file nor --write.
  EXPECT_EQ(RunCli({"level", "check", Folder() + "/Level_1.json"}).code, 2);
  EXPECT_EQ(RunCli({"level", "check", Folder(), "--write"}).code, 2);
}

TEST_F(PipelineTest, WordSearchesMustComeAboutEveryFifthLevel) {
  // Word searches at map levels 2, 3 and 12: two side by side, then eight levels without one.
  std::string order;
  for (int n = 1; n <= 12; ++n) {
    const std::string name = "Level_" + std::to_string(n);
    if (n == 2 || n == 3 || n == 12) {
      WriteSmallLevel(name, "WordSearch", "CAT", R"(, "wordsearchImages": [{"emoji": "🐈"}])");
    } else {
      // Riddle and Proverb alternate, so no run of one kind builds up among the other levels. DOG
      // replaces CAT at levels 4 and 8.
      WriteSmallLevel(name, n % 2 ? "Riddle" : "Proverb", n % 4 ? "CAT" : "DOG");
    }
    // Builds the inside of a JSON array; the comma is left out before the first name.
    order += (order.empty() ? "\"" : ", \"") + name + "\"";
  }
  WriteFile(directory / "levels" / "levels.json", R"({"levelsList": [)" + order + "]}");
  const auto check = RunCli({"level", "check", Folder()});
  // Warnings alone leave the exit code at 0; only the text shows them.
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_NE(check.out.find(": warning: the word searches Level_2 and Level_3 (map levels 2 and 3) stand too close"),
            std::string::npos) << check.out;
  EXPECT_NE(check.out.find(": warning: map levels 4 to 11 (Level_4 to Level_11) hold no word search"), std::string::npos)
      << check.out;
}

TEST_F(PipelineTest, DifficultyGrowsWithTheGridTheAnswersTheDecoysAndTheBends) {
  struct Case {
    std::string name;
    std::string level;
  };
  // Six letters fill the six cells, which leaves no decoys and gives the lowest score of the
  // three.
  const Case easiest{"Level_1", R"({"isEnglish": true, "levelType": "RelatedWords", "words": ["CAT", "DOG"],
                                    "lettersMatrix": [["C", "A", "T"], ["D", "O", "G"]]})"};
  // The grid has 4 x 3 = 12 cells and CAT uses 3 of them, so 9 are decoys.
  const Case decoys{"Level_2", R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT"],
                                   "lettersMatrix": [["C", "A", "T", "X"], ["Q", "R", "S", "U"], ["V", "W", "Y", "Z"]]})"};
  // Same size, word and decoy count as Level_2, but CAT runs 0,0 1,1 2,0: down to the right, then
  // up to the right. That one bend accounts for the step from 2.7 to 3.6.
  const Case bends{"Level_3", R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT"],
                                  "lettersMatrix": [["C", "X", "T", "U"], ["Q", "A", "S", "R"], ["V", "W", "Y", "Z"]]})"};
  for (const Case& c : {easiest, decoys, bends}) WriteLevel(c.name, c.level);
  const auto result = RunCli({"level", "difficulty", Folder()});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out,
            "Level_1 1.3 (3x2 grid, 2 words, 6 letters, 0 decoys, 0 bends)\n"
            "Level_2 2.7 (4x3 grid, 1 word, 3 letters, 9 decoys, 0 bends)\n"
            "Level_3 3.6 (4x3 grid, 1 word, 3 letters, 9 decoys, 1 bend)\n");

  // --write puts the estimate into levelDifficulity, which orders the catalogue.
  const auto written = RunCli({"level", "difficulty", Folder(), "--write"});
  EXPECT_EQ(written.code, 0);
  EXPECT_NE(written.out.find("wrote 3 level files\n"), std::string::npos) << written.out;
  std::string error;
  EXPECT_FLOAT_EQ(ReadLevelSource(Folder() + "/Level_3.json", error)->level.levelDifficulity, 3.6f);
  // The stored scores already match the new estimates, so a second run has nothing to write.
  EXPECT_NE(RunCli({"level", "difficulty", Folder(), "--write"}).out.find("wrote 0 level files\n"), std::string::npos);

  // COW cannot be placed in this one-row grid, so there is no score to give and the run ends with
  // 1. The path also shows that difficulty accepts a single file.
  WriteLevel("Level_4", R"({"isEnglish": true, "levelType": "Riddle", "words": ["COW"], "lettersMatrix": [["C", "A", "T"]]})");
  const auto missing = RunCli({"level", "difficulty", Folder() + "/Level_4.json"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no estimate: the board does not place every word"), std::string::npos) << missing.err;
}

// DWJ starts with WD reversed, so the letters of one word can give the other a second reading. The
// fixed seed repeats the same layout, and each word must still be found exactly once.
TEST_F(PipelineTest, MakeLaysAWordOnceAndGivesItsDifficulty) {
  const auto made = RunCli({"level", "make", "--type", "WordSearch", "--words", "GBHKZK,LOA,WD,DWJ", "--seed", "122",
                            "--out", Path("Level_1.json")});
  ASSERT_EQ(made.code, 0) << made.err;
  std::string error;
  const auto source = ReadLevelSource(Path("Level_1.json"), error);
  ASSERT_TRUE(source) << error;
  const WordPlacements placements = SetWordIndexes(source->level);
  for (const std::string& word : source->level.words) {
    const auto places = std::count_if(placements.wordsIndexes.begin(), placements.wordsIndexes.end(),
                                      [&](const WordIndexes& entry) { return entry.word == word; });
    EXPECT_EQ(places, 1) << word << " in\n" << ReadFile(Path("Level_1.json"));
  }
  // The comparison is exact, so the score must come back from the written JSON unchanged and equal
  // an estimate made from the level as read.
  EXPECT_EQ(source->level.levelDifficulity, EstimateDifficulty(source->level, placements)->score);
}

TEST_F(PipelineTest, MakeEndsWithAReasonWhenTheBoardCannotTellItsWordsApart) {
  // Ten words of ten letters A and B fill a 10x10 grid; the board traces them all over it.
  const std::string words = "AABBAABBAA,BBBAAABAAA,ABABBBBBBA,BAAABABBBB,BBBABABABA,ABBAABBABA,BAABBBAAAB,"
                            "BBAABAAAAA,BBBAABBBAB,BBBABBABBB";
  // The cell count is met exactly, 10 x 10 letters for 100 cells, so the refusal comes from the
  // layout step and not from the size check. The command must give up by itself; an endless search
  // would hang the test here.
  const auto made = RunCli({"level", "make", "--type", "Proverb", "--size", "10x10", "--words", words, "--seed", "1"});
  EXPECT_EQ(made.code, 2);
  EXPECT_NE(made.err.find("could not lay the words out in a 10x10 grid (the board traced words elsewhere"),
            std::string::npos) << made.err;
}

}  // namespace
}  // namespace lex::editor
