/*
 * Drives the editor's level subcommands through RunCli on JSON files named with Path, then checks
 * the exit code, both output streams and what is on disk. A run that does its job gives 0, a level
 * whose words are not all in the grid gives 1, and bad arguments or a file that cannot be read as
 * a level give 2. Steps within a test share files, so their order matters: what one command writes
 * is the next one's input. Made levels are also read back with ReadLevelSource and traced with
 * SetWordIndexes, so those checks do not rest on printed text alone.
 */
#include <set>

#include <gtest/gtest.h>

#include "puzzle/level_source.h"
#include "puzzle/word_placement.h"
#include "editor/editor_test_support.h"

namespace lex::editor {
namespace {

using testing::EditorTest;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

// A 3x3 level with CAT on row 0 and DOG on row 1. The letters of row 2 belong to no word, which
// gives solve a full row of disabled cells to print.
constexpr const char* kCatDog = R"({"isEnglish": true, "levelType": "Proverb", "words": ["CAT", "DOG"],
  "lettersMatrix": [["C", "A", "T"], ["D", "O", "G"], ["X", "Y", "Z"]]})";

class LevelCommandTest : public EditorTest {};

TEST_F(LevelCommandTest, ValidateExitsZeroOnlyWhenEveryWordIsFound) {
  WriteFile(Path("good.json"), kCatDog);
  const auto good = RunCli({"level", "validate", Path("good.json")});
  EXPECT_EQ(good.code, 0) << good.err;
  // Cells are printed as column,row: CAT lies on the top row, so the column runs from 0 to 2 while
  // the row stays 0.
  EXPECT_NE(good.out.find("CAT: 0,0 1,0 2,0\n"), std::string::npos) << good.out;
  EXPECT_EQ(good.err, "");

  WriteFile(Path("bad.json"), R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT", "COW"], "lettersMatrix": [["C", "A", "T"]]})");
  const auto bad = RunCli({"level", "validate", Path("bad.json")});
  EXPECT_EQ(bad.code, 1);
  // The grid is the single row C A T, so COW cannot be traced and the message lists only CAT. The
  // whole text is compared, down to the spaces around its line breaks.
  EXPECT_EQ(bad.err, "!ERROR - Level is NOT completed! \n These are the only founded words: \n CAT\n");
}

TEST_F(LevelCommandTest, SolvePrintsPlacementsThenDisabledCells) {
  WriteFile(Path("level.json"), kCatDog);
  const auto result = RunCli({"level", "solve", Path("level.json")});
  EXPECT_EQ(result.code, 0);
  // The exact text also fixes the order: DOG is printed before CAT although the level lists CAT
  // first.
  EXPECT_EQ(result.out, "DOG: 0,1 1,1 2,1\nCAT: 0,0 1,0 2,0\ndisabled: 0,2 1,2 2,2\n");

  WriteFile(Path("missing.json"), R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT", "COW"], "lettersMatrix": [["C", "A", "T"]]})");
  const auto missing = RunCli({"level", "solve", Path("missing.json")});
  EXPECT_EQ(missing.code, 1);
  // With a word missing, the placements that were found still go to standard output, but no
  // disabled line follows them.
  EXPECT_EQ(missing.out, "CAT: 0,0 1,0 2,0\n");
  EXPECT_EQ(missing.err, "not found: COW\n");
}

TEST_F(LevelCommandTest, UpperFillAndResetWriteTheFileBack) {
  WriteFile(Path("level.json"), R"({"name": "Mine", "levelType": "Riddle", "isEnglish": true, "words": ["cat"],
    "lettersMatrix": [["c", "a", "t"], ["", "", ""]], "levelImage": {"card": "Meow?"}})");
  ASSERT_EQ(RunCli({"level", "upper", Path("level.json")}).code, 0);
  // The file is rewritten in the writer's own layout, not patched: levelImage moves from last
  // place to third and the grid gets one line per row. Empty cells stay empty, which leaves row 1
  // for fill.
  EXPECT_EQ(ReadFile(Path("level.json")),
            "{\n  \"name\": \"Mine\",\n  \"levelType\": \"Riddle\",\n  \"levelImage\": {\"card\": \"Meow?\"},\n"
            "  \"isEnglish\": true,\n  \"words\": [\"CAT\"],\n  \"lettersMatrix\": [\n    [\"C\", \"A\", \"T\"],\n"
            "    [\"\", \"\", \"\"]\n  ]\n}\n");

  const std::string copy = Path("copy.json");
  WriteFile(copy, ReadFile(Path("level.json")));
  // Both files start from the same bytes and get the same seed, given before the path in one run
  // and after it in the other. Equal results show that the seed settles the letters and that the
  // option may stand on either side.
  ASSERT_EQ(RunCli({"level", "fill", "--seed", "9", Path("level.json")}).code, 0);
  ASSERT_EQ(RunCli({"level", "fill", copy, "--seed", "9"}).code, 0);
  EXPECT_EQ(ReadFile(copy), ReadFile(Path("level.json")));
  std::string error;
  const auto filled = ReadLevelSource(Path("level.json"), error);
  ASSERT_TRUE(filled) << error;
  EXPECT_EQ(filled->level.lettersMatrix(0, 0), "C");
  // The size is a count of bytes, so 1 means one English letter; a Hebrew letter takes two bytes
  // in UTF-8.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(filled->level.lettersMatrix(x, 1).size(), 1u);

  const auto reset = RunCli({"level", "reset", Path("level.json")});
  EXPECT_EQ(reset.code, 0);
  EXPECT_NE(reset.out.find("readonly_words: | 1. CAT\nreadonly_chars: 3\n"), std::string::npos) << reset.out;
  const auto cleared = ReadLevelSource(Path("level.json"), error);
  ASSERT_TRUE(cleared) << error;
  // Reset replaces the 3x2 grid with one equal to a new LettersMatrix(2, 2), while the picture
  // card from the first write is kept.
  EXPECT_EQ(cleared->level.lettersMatrix, LettersMatrix(2, 2));
  EXPECT_EQ(cleared->levelImage.kind, PictureSource::Kind::Card);
}

TEST_F(LevelCommandTest, AFileThatIsNotALevelIsLeftAlone) {
  const std::string notALevel = R"({"isEnglish": true, "levelType": "Riddle", "lettersMatrix": [["AB"]]})";
  WriteFile(Path("level.json"), notALevel);
  // On a good level reset, fill and upper write back to the path they are given, so the single
  // comparison after the loop covers the three actions that could have changed the file.
  for (const char* action : {"validate", "solve", "reset", "fill", "upper"}) {
    const auto result = RunCli({"level", action, Path("level.json")});
    EXPECT_EQ(result.code, 2) << action;
    EXPECT_NE(result.err.find(Path("level.json") + ": field \"lettersMatrix\""), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadFile(Path("level.json")), notALevel);
  EXPECT_EQ(RunCli({"level", "validate", Path("nothing.json")}).code, 2);
}

TEST_F(LevelCommandTest, UsageErrorsExitTwo) {
  WriteFile(Path("level.json"), kCatDog);
  // level.json holds a good level, so a 2 here comes from the arguments: a missing or extra path,
  // an option that solve does not take, a seed that is no number or has no value, or an unknown
  // action.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"level"},
      {"level", "validate"},
      {"level", "validate", Path("level.json"), Path("level.json")},
      {"level", "solve", "--seed", "1", Path("level.json")},
      {"level", "fill", "--seed", "minus one", Path("level.json")},
      {"level", "fill", Path("level.json"), "--seed"},
      {"level", "mix", Path("level.json")},
      {"level", "make"},
  };
  for (const auto& words : cases) {
    const auto result = RunCli(words);
    // The leading :: is needed: inside lex::editor a plain testing means lex::editor::testing, not
    // GoogleTest's namespace.
    EXPECT_EQ(result.code, 2) << ::testing::PrintToString(words);
    EXPECT_NE(result.err.find("usage: lexicarta-editor"), std::string::npos) << result.err;
  }
  EXPECT_EQ(RunCli({"help"}).code, 0);
}

TEST_F(LevelCommandTest, MakeRefusesBadInputAndWritesNothing) {
  // The words are the options that follow "level make"; the message is a fragment that standard
  // error must contain.
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // The sizes sit just past each limit: 11 letters against a largest side of 10, 6 letters against
  // a longest side of 5, and 5 + 5 = 10 letters against 3 x 3 = 9 cells.
  const Case cases[] = {
      {{"--type", "WordSearch", "--words", "ABCDEFGHIJK"}, "longer than the largest grid (10x10) holds"},
      {{"--type", "WordSearch", "--words", "ABCDEF", "--size", "5x4"}, "longer than a 5x4 grid can hold on a line"},
      {{"--type", "Proverb", "--words", "ABCDE,FGHIJ", "--size", "3x3"}, "the words need 10 cells; a 3x3 grid has 9"},
      {{"--type", "Riddle", "--words", "CAT1"}, "\"1\" in \"CAT1\" is not a letter of the English alphabet"},
      {{"--type", "Riddle", "--words", "שלום,CAT"}, "the words mix Hebrew and other letters"},
      {{"--type", "Riddle", "--words", "CAT", "--lang", "he"}, "\"C\" in \"CAT\" is not a letter of the Hebrew alphabet"},
      {{"--type", "Riddle", "--words", "CAT,,DOG"}, "a word is empty"},
      {{"--type", "Puzzle", "--words", "CAT"}, "unknown kind Puzzle"},
      {{"--type", "Riddle", "--words", "CAT", "--size", "2x2"}, "--size is CxR with columns and rows from 3 to 10"},
      {{"--type", "Riddle", "--words", "CAT", "--lang", "fr"}, "--lang is he or en"},
      {{"--type", "Riddle"}, "level make needs --type and --words"},
      {{"--type", "Proverb", "--words", "TAB,BAT,STAB"}, "BAT and TAB read the same cells backwards"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"level", "make"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.insert(words.end(), {"--out", Path("new.json")});
    const auto result = RunCli(words);
    EXPECT_EQ(result.code, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The cases share one output path, so a file left by an earlier case would also fail the later
    // ones.
    EXPECT_FALSE(std::filesystem::exists(Path("new.json"))) << c.message;
  }
  // These arguments are good except that the output file already exists; make must refuse and keep
  // the old content.
  WriteFile(Path("old.json"), kCatDog);
  EXPECT_EQ(RunCli({"level", "make", "--type", "Riddle", "--words", "CAT", "--out", Path("old.json")}).code, 2);
  EXPECT_EQ(ReadFile(Path("old.json")), kCatDog);
}

// Every made level is one the board solves: each listed word has a placement of its own.
TEST_F(LevelCommandTest, MadeLevelsSolveForEveryKind) {
  // The lists include hard cases: EYE appears twice, TEAS contains TEA, TEA, EAT and ATE share
  // their letters, and some Hebrew words end in a final letter form.
  const std::vector<std::pair<std::string, std::string>> wordLists = {
      {"en", "RED,BLUE,GREEN,YELLOW"},
      {"en", "EYE,FOR,AN,EYE"},
      {"en", "TEA,EAT,ATE,TEAS"},
      {"he", "אין,חכם,כבעל,ניסיון"},
      {"he", "כלב,חתול,סוס,פרה,ארנב,תוכי"},
  };
  int made = 0;
  for (LevelType kind : AllLevelTypes()) {
    for (const auto& [lang, list] : wordLists) {
      for (const char* seed : {"1", "2"}) {
        // Each run needs a new name because make refuses an output file that exists.
        const std::string file = Path("made" + std::to_string(++made) + ".json");
        const auto result = RunCli({"level", "make", "--type", std::string(LevelTypeName(kind)), "--words", list,
                                    "--lang", lang, "--seed", seed, "--out", file});
        ASSERT_EQ(result.code, 0) << list << " " << LevelTypeName(kind) << ": " << result.err;
        std::string error;
        const auto source = ReadLevelSource(file, error);
        ASSERT_TRUE(source) << error;
        const Level& level = source->level;
        EXPECT_EQ(level.isEnglish, lang == "en");
        EXPECT_EQ(RunCli({"level", "validate", file}).code, 0) << file;
        const WordPlacements placements = SetWordIndexes(level);
        for (const std::string& word : level.words) {
          // A place is a set of cells without direction, so EYE traced from either end of the same
          // three cells counts once.
          std::set<std::set<std::pair<int, int>>> places;
          for (const WordIndexes& entry : placements.wordsIndexes) {
            std::set<std::pair<int, int>> cells;
            for (GridPos cell : entry.path) cells.insert({cell.x, cell.y});
            if (entry.word == word) places.insert(cells);
          }
          // For EYE, listed is 2, so two different sets of cells are required. The cast keeps the
          // comparison signed, as std::count returns a signed number.
          const auto listed = std::count(level.words.begin(), level.words.end(), word);
          EXPECT_GE(static_cast<long>(places.size()), listed) << word << " in " << ReadFile(file);
        }
      }
    }
  }
}

// A word search accepts the same list that a Proverb refuses because BAT is TAB read backwards.
TEST_F(LevelCommandTest, AWordSearchHoldsAWordAndItsReverse) {
  const auto result = RunCli({"level", "make", "--type", "WordSearch", "--words", "TAB,BAT,STAB", "--seed", "1",
                              "--out", Path("level.json")});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(RunCli({"level", "validate", Path("level.json")}).code, 0);
}

TEST_F(LevelCommandTest, MakeWritesHebrewWithoutFinalLettersAndRepeatsWithItsSeed) {
  const auto first = RunCli({"level", "make", "--type", "Riddle", "--words", "שלום, עולם", "--seed", "5"});
  ASSERT_EQ(first.code, 0) << first.err;
  // Without --out the level goes to standard output. The final mem of both words has become the
  // ordinary one, and the space after the comma is gone.
  EXPECT_NE(first.out.find(R"("words": ["שלומ", "עולמ"])"), std::string::npos) << first.out;
  EXPECT_EQ(RunCli({"level", "make", "--type", "Riddle", "--words", "שלום, עולם", "--seed", "5"}).out, first.out);

  const auto sized = RunCli({"level", "make", "--type", "WordSearch", "--words", "cat,dog", "--size", "6x3", "--seed", "1",
                             "--out", Path("Level_9.json")});
  ASSERT_EQ(sized.code, 0) << sized.err;
  // The size reads columns then rows, so 6x3 is six cells wide and three high.
  EXPECT_EQ(sized.out, "made " + Path("Level_9.json") + ": WordSearch, 6x3 grid, 2 words\n");
  EXPECT_EQ(ReadFile(Path("Level_9.json")).find("\"name\""), std::string::npos);
}

}  // namespace
}  // namespace lex::editor
