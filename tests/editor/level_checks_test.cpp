// The checks every level passes before it ships: validate, solve, pack and check refuse the same
// faults (letters outside the edition's alphabet, words a player could never finish, searches
// that would stall the board) with the same message, and nothing bad passes silently.
#include <random>

#include <gtest/gtest.h>

#include "editor/editor_test_support.h"
#include "puzzle/word_placement.h"

namespace lex::editor {
namespace {

using testing::EditorTest;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

// Holds the helper that puts one bad level through the commands and compares their answers, so a
// fault that only some of them notice makes a test fail.
class LevelChecksTest : public EditorTest {
 protected:
  // Writes `json` as the only level of the folder and expects every command that checks it to
  // exit 1 with `message`.
  void ExpectEveryCommandRefuses(const std::string& json, const std::string& message,
                                 std::vector<std::string> fileActions = {"validate", "solve"}) {
    // Replaces the level of the previous call, so the folder holds a single level however many
    // cases a test runs.
    WriteLevel("Level_1", json);
    const std::string file = Folder() + "/Level_1.json";
    // The list may be empty, for messages that the single-file actions word differently. The two
    // folder commands below run in any case.
    for (const std::string& action : fileActions) {
      const auto result = RunCli({"level", action, file});
      EXPECT_EQ(result.code, 1) << action << ": " << message;
      EXPECT_NE(result.err.find(message), std::string::npos) << action << ":\n" << result.err;
    }
    const auto pack = RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")});
    EXPECT_EQ(pack.code, 1) << message;
    EXPECT_NE(pack.err.find(message), std::string::npos) << pack.err;
    // A refused pack must leave no file, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(Path("out.bundle")));
    const auto check = RunCli({"level", "check", Folder()});
    EXPECT_EQ(check.code, 1) << message;
    // Check reports its findings on standard output, prefixed with the level and its file, whereas
    // the commands above use the error stream.
    EXPECT_NE(check.out.find("Level_1 (" + file + "): error: " + message), std::string::npos) << check.out;
  }
};

// An English riddle with one word, laid along the top row of a grid of `rows`.
std::string EnglishRiddle(const std::string& word, const std::string& rows, const std::string& extra = "") {
  // The extra fields come after the built-in ones and may repeat a key, in which case the later
  // value counts. The tests rely on this to replace words with an empty list and levelImage with a
  // file name.
  return R"({"isEnglish": true, "levelType": "Riddle", "levelImage": {"card": "?"}, "words": [")" + word +
         R"("], "lettersMatrix": )" + rows + extra + "}";
}

TEST_F(LevelChecksTest, LettersOutsideTheEditionsAlphabetAreRefusedEverywhere) {
  struct Case {
    std::string level;
    std::string message;
  };
  // Cells are named x,y from zero, so 3,0 is the fourth letter of the top row. Characters that
  // cannot be seen, such as the space, are reported by code point and others by themselves. The
  // two cases with a final form put it once in the word and once in the grid, because each place
  // has its own message.
  const Case cases[] = {
      {EnglishRiddle("CAT1", R"([["C", "A", "T", "1"]])"), R"(word "CAT1": "1" is not a letter of the English alphabet)"},
      {EnglishRiddle("CA T", R"([["C", "A", " ", "T"]])"), R"(word "CA T": U+0020 is not a letter of the English alphabet)"},
      {EnglishRiddle("CAT", R"([["C", "A", "T", "\u0000"]])"), R"(cells 3,0: U+0000 is not a letter of the English alphabet)"},
      {EnglishRiddle("cat", R"([["c", "a", "t"]])"), R"(word "cat": "c" is lower case: write "C" (level upper does it))"},
      {EnglishRiddle("CAT🐱", R"([["C", "A", "T", "🐱"]])"), R"(word "CAT🐱": "🐱" is not a letter of the English alphabet)"},
      {EnglishRiddle("CATש", R"([["C", "A", "T", "ש"]])"), R"(word "CATש": "ש" is a Hebrew letter, but the level is English)"},
      {EnglishRiddle("שלומ", R"([["ש", "ל", "ו", "מ"]])"), "the words and grid are Hebrew, but the level is English"},
      {R"({"levelType": "Riddle", "levelImage": {"card": "?"}, "words": ["CAT"], "lettersMatrix": [["C", "A", "T"]]})",
       "the words and grid are English, but the level is Hebrew (an English level sets \"isEnglish\": true)"},
      {R"({"levelType": "Riddle", "levelImage": {"card": "?"}, "words": ["שלום"], "lettersMatrix": [["ש", "ל", "ו", "מ"]]})",
       R"(word "שלום": "ם" is a final form: write "מ" (the board shows final forms itself))"},
      {R"({"levelType": "Riddle", "levelImage": {"card": "?"}, "words": ["שלומ"], "lettersMatrix": [["ש", "ל", "ו", "ם"]]})",
       R"(cells 3,0: "ם" is a final form: write "מ")"},
      {EnglishRiddle("CAT", R"([["C", "A", "T"]])", R"(, "words": [])"), "has no words"},
  };
  for (const Case& c : cases) ExpectEveryCommandRefuses(c.level, c.message);
  // The validation log has a form of its own; solve and the folder commands say why the word is missing.
  ExpectEveryCommandRefuses(R"({"levelType": "Riddle", "levelImage": {"card": "?"}, "words": ["שלום"],
                                "lettersMatrix": [["ש", "ל", "ו", "מ"]]})",
                            R"(word "שלום" is not found in the grid (a final form is why: with ordinary letters it is there))", {});
  // The same word and grid without a picture, to look at the wording of solve alone, which begins
  // with "not found".
  WriteLevel("Level_1", R"({"levelType": "Riddle", "words": ["שלום"], "lettersMatrix": [["ש", "ל", "ו", "מ"]]})");
  EXPECT_NE(RunCli({"level", "solve", Folder() + "/Level_1.json"}).err.find("not found: שלום (a final form is why"),
            std::string::npos);
}

TEST_F(LevelChecksTest, ASearchTooLongForTheBoardOrAGridLargerThanItIsRefused) {
  // Two letters at random and a long word of them: more paths than the search may walk.
  std::mt19937 random(2);
  // The generator has a fixed seed and its sequence is set by the C++ standard, so the grid and
  // the word are the same on every run. At 10x10 the grid is as large as the board allows, which
  // leaves the search as the reason for refusal.
  std::string rows = "[";
  for (int y = 0; y < 10; ++y) {
    rows += y == 0 ? "[" : ", [";
    // Takes the low bit of the raw number instead of using a distribution, whose results may
    // differ between standard libraries.
    for (int x = 0; x < 10; ++x) rows += std::string(x == 0 ? "" : ", ") + (random() % 2 ? "\"A\"" : "\"B\"");
    rows += "]";
  }
  rows += "]";
  std::string word;
  // With two letters in the grid, many neighbours match at each of the 30 steps, so the number of
  // partial paths grows very quickly.
  for (int i = 0; i < 30; ++i) word += random() % 2 ? "A" : "B";
  ExpectEveryCommandRefuses(EnglishRiddle(word, rows), "the search for " + word + " gave up after 1000000 steps");

  std::string large = "[";
  // Eleven rows of eleven letters, one more than the board in both directions. CAT lies in each
  // row, so the word itself can be found and size is the fault expected.
  for (int y = 0; y < 11; ++y) large += std::string(y == 0 ? "" : ", ") + R"(["C", "A", "T", "X", "Y", "Z", "Q", "R", "S", "U", "V"])";
  ExpectEveryCommandRefuses(EnglishRiddle("CAT", large + "]"), "the grid is 11x11, larger than the board's 10x10");
}

TEST_F(LevelChecksTest, AWordSearchAPlayerCouldNeverFinishIsRefusedAndExtraCopiesAreWarnedOf) {
  struct Case {
    std::string words;
    std::string rows;
    std::string pictures;
    bool refused;
    std::string message;
  };
  // Refused cases are those a player cannot finish: CAT listed twice but present once leaves the
  // second without a place. The others only warn. In the last, the top row D W J read backwards
  // contains W D, so WD can be found there as well as in the second row.
  const Case cases[] = {
      {R"(["CAT", "CAT"])", R"([["C", "A", "T"], ["X", "Y", "Z"]])", R"([{"emoji": "🐈"}, {"emoji": "🐈"}])", true,
       R"(word "CAT" is listed 2 times but lies in 1 place: a player could never finish the level)"},
      {R"(["CAT", "DOG"])", R"([["C", "A", "T"], ["D", "O", "G"]])", R"([{"emoji": "🐈"}])", true,
       R"(1 pictures for 2 words: a word search shows one picture per word ("wordsearchImages"))"},
      {R"(["CAT"])", R"([["C", "A", "T"], ["C", "A", "T"]])", R"([{"emoji": "🐈"}])", false,
       R"(word "CAT" lies in 2 places but is listed once: the board counts every place, so the start dialog says 2 words)"},
      {R"(["WD", "DWJ"])", R"([["D", "W", "J"], ["W", "D", "X"]])", R"([{"emoji": "🐈"}, {"emoji": "🐶"}])", false,
       R"(word "WD" lies inside "DWJ" read backwards)"},
  };
  for (const Case& c : cases) {
    WriteLevel("Level_1", R"({"isEnglish": true, "levelType": "WordSearch", "words": )" + c.words +
                              R"(, "lettersMatrix": )" + c.rows + R"(, "wordsearchImages": )" + c.pictures + "}");
    const auto check = RunCli({"level", "check", Folder()});
    // Warnings alone keep the exit code at 0, for check as for pack below.
    EXPECT_EQ(check.code, c.refused ? 1 : 0) << c.message;
    const std::string severity = c.refused ? "error: " : "warning: ";
    EXPECT_NE(check.out.find(severity + c.message), std::string::npos) << check.out;
    const auto pack = RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")});
    EXPECT_EQ(pack.code, c.refused ? 1 : 0) << c.message << "\n" << pack.err;
    // The cases that only warn do write a bundle, so it is removed before the next one.
    std::filesystem::remove(Path("out.bundle"));
  }
}

TEST_F(LevelChecksTest, NothingBadPassesSilently) {
  // The folder has to exist here. A missing one is a usage error with code 2, while an empty one
  // is a pack with nothing in it and gives 1.
  std::filesystem::create_directories(Folder());
  const auto empty = RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")});
  EXPECT_EQ(empty.code, 1);
  EXPECT_NE(empty.err.find(Folder() + " holds no map levels"), std::string::npos) << empty.err;

  const auto folder = RunCli({"level", "validate", Folder()});
  // Code 2, because the argument itself is wrong and no level was looked at.
  EXPECT_EQ(folder.code, 2);
  EXPECT_NE(folder.err.find("cannot read " + Folder() + ": it is a folder, not a file"), std::string::npos) << folder.err;

  // Pack names every level that does not hold up, not only the first.
  WriteLevel("Level_1", EnglishRiddle("DOG", R"([["C", "A", "T"]])"));
  // A second faulty level with a different word, so each of the two messages can be told apart in
  // the same error output.
  WriteLevel("Level_2", EnglishRiddle("COW", R"([["C", "A", "T"]])"));
  const auto pack = RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")});
  EXPECT_EQ(pack.code, 1);
  EXPECT_NE(pack.err.find("Level_1 (" + Folder() + "/Level_1.json): word \"DOG\" is not found"), std::string::npos);
  EXPECT_NE(pack.err.find("Level_2 (" + Folder() + "/Level_2.json): word \"COW\" is not found"), std::string::npos);

  // The make command does not create missing folders; it names the one that is absent.
  const std::string nowhere = Path("no/such/folder/Level_1.json");
  const auto make = RunCli({"level", "make", "--type", "Riddle", "--words", "CAT", "--out", nowhere});
  EXPECT_EQ(make.code, 2);
  EXPECT_NE(make.err.find("there is no folder " + Path("no/such/folder")), std::string::npos) << make.err;
}

TEST_F(LevelChecksTest, ABundleWhosePictureFailsItsChecksumIsNotListed) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture data";
  WriteFile(directory / "levels" / "cat.png", png);
  WriteLevel("Level_1", EnglishRiddle("CAT", R"([["C", "A", "T"]])", R"(, "levelImage": "cat.png")"));
  ASSERT_EQ(RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")}).code, 0);
  std::string bytes = ReadFile(Path("out.bundle"));
  // The picture's bytes can be found unchanged in the bundle, so the test can reach into them by
  // searching for their text.
  const auto at = bytes.find("picture data");
  ASSERT_NE(at, std::string::npos);
  // Replaces one letter by its capital. The length stays the same and the rest of the file is
  // untouched, so the checksum is what gives the change away.
  bytes[at] = 'P';
  WriteFile(Path("out.bundle"), bytes);
  const auto list = RunCli({"bundle", "list", Path("out.bundle")});
  EXPECT_EQ(list.code, 2);
  // Nothing may be printed before the damage is noticed, or a script could take part of a list for
  // the whole.
  EXPECT_EQ(list.out, "");
}

TEST_F(LevelChecksTest, SourcesThatWouldCrashTheEditorGetAClearMessage) {
  struct Case {
    std::string field;
    std::string message;
  };
  // Both 1e999 and 1e400 are beyond a double, so the JSON parser stops at them, whichever field
  // they are in. 1e39 fits a double but not a float, whose largest value is about 3.4e38, so that
  // message names the field. The last case nests 200000 lists, far past the limit of 64; following
  // such depth by recursion could exhaust the stack.
  const Case cases[] = {
      {R"("timeLimit": 1e999)", "not valid JSON: number overflow parsing '1e999'"},
      {R"("imageMargin": 1e400)", "not valid JSON: number overflow parsing '1e400'"},
      {R"("timeLimit": 1e39)", "field \"timeLimit\": must be a number from -3.4e38 to 3.4e38"},
      {R"("data": )" + std::string(200000, '[') + std::string(200000, ']'), "lists and objects nest more than 64 deep"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("level.json"), R"({"isEnglish": true, "words": ["CAT"], "lettersMatrix": [["C", "A", "T"]], )" + c.field + "}");
    // The actions differ in what they do with a level, but each has to read the file first and
    // must stop there with the same message.
    for (const char* action : {"validate", "solve", "upper"}) {
      const auto result = RunCli({"level", action, Path("level.json")});
      // Code 2 marks a source that could not be read, as opposed to 1 for a level that was read
      // and found faulty.
      EXPECT_EQ(result.code, 2) << action << " " << c.message;
      EXPECT_NE(result.err.find(Path("level.json") + ": " + c.message), std::string::npos) << result.err;
    }
  }
}

}  // namespace
}  // namespace lex::editor
