/*
 * Writes level folders, packs them with the bundle command and checks the result both through the
 * list command and by opening the bundle with LevelBundle. The tests follow a level from its JSON
 * and pictures to the packed copy: order, kind, shared pictures, drawn cards and emoji, and word
 * meanings. Others feed in faulty levels, arguments and bundles, and expect an exit code, a
 * message and, where a level is refused, no output file. In these tests code 1 means that a level
 * or picture did not hold up, and 2 that the arguments or an input could not be used.
 */
#include <gtest/gtest.h>

#include "puzzle/level_bundle.h"
#include "editor/editor_test_support.h"

namespace lex::editor {
namespace {

using testing::EditorTest;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

// A PNG signature followed by plain text. Packing accepts it and must hand back the same bytes, so
// the test can compare them exactly without a real image.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture data";

class BundleTest : public EditorTest {};

TEST_F(BundleTest, PacksTheFolderInOrderAndListsIt) {
  WriteFile(directory / "levels" / "art" / "cat.png", kPng);
  WriteLevel("Level_1", R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT"], "lettersMatrix": [["C", "A", "T"]],
                            "levelImage": "art/cat.png"})");
  WriteLevel("Level_2", R"({"isEnglish": true, "levelType": "WordSearch", "words": ["CAT", "AT"], "lettersMatrix": [["C", "A", "T"]],
                            "wordsearchImages": ["art/cat.png", "art/cat.png"], "isVIP": true})");
  // The file lists Level_2 first, against the order of the names, so the listing below shows that
  // this file decides the order.
  WriteFile(directory / "levels" / "levels.json", R"({"levelsList": ["Level_2", "Level_1"]})");
  const auto pack = RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")});
  ASSERT_EQ(pack.code, 0) << pack.err;
  // Level_2 is VIP, which leaves one map level. The two levels refer to art/cat.png three times in
  // all, yet it is packed and counted once.
  EXPECT_EQ(pack.out, "packed 1 map, 0 daily and 1 VIP levels with 1 pictures into " + Path("out.bundle") + "\n");

  const auto list = RunCli({"bundle", "list", Path("out.bundle")});
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out, "1 Level_2 WordSearch 2 words vip\n2 Level_1 Riddle 1 word\n");

  std::string error;
  auto bundle = LevelBundle::Open(Path("out.bundle"), error);
  ASSERT_TRUE(bundle) << error;
  // Level_1 is at index 1 because Level_2 comes first. The picture's name is read from the bundle
  // instead of being assumed equal to the source path, and the same name must then appear twice in
  // the word search.
  const std::string picture = bundle->Levels()[1].levelImage;
  EXPECT_EQ(bundle->Levels()[0].wordsearchImages, (std::vector<std::string>{picture, picture}));
  const auto bytes = bundle->ReadPicture(picture, error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kPng);
}

TEST_F(BundleTest, DrawsDescribedPictures) {
  WriteLevel("Level_1", R"({"isEnglish": true, "levelType": "WordSearch", "words": ["CAT", "DOG"], "lettersMatrix": [["C", "A", "T"], ["D", "O", "G"]],
                            "levelImage": {"card": "מי נובח?"}, "wordsearchImages": [{"emoji": "🐈"}, {"emoji": "🐶"}]})");
  const auto pack = RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")});
  ASSERT_EQ(pack.code, 0) << pack.err;
  std::string error;
  auto bundle = LevelBundle::Open(Path("out.bundle"), error);
  ASSERT_TRUE(bundle) << error;
  const Level& level = bundle->Levels()[0];
  ASSERT_EQ(level.wordsearchImages.size(), 2u);
  // Drawn pictures have no source file to compare with, so the check is that each one can be read
  // back and starts as a PNG.
  for (const std::string& name : {level.levelImage, level.wordsearchImages[0], level.wordsearchImages[1]}) {
    const auto png = bundle->ReadPicture(name, error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(std::string(png->begin(), png->begin() + 4), "\x89PNG") << name;
  }
  // Different emoji must not end up sharing one stored picture.
  EXPECT_NE(level.wordsearchImages[0], level.wordsearchImages[1]);

  // The word cat is not an emoji character, so there is nothing to draw and the whole pack fails
  // instead of leaving the picture out.
  WriteLevel("Level_1", R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT"], "lettersMatrix": [["C", "A", "T"]],
                            "levelImage": {"emoji": "cat"}})");
  const auto refused = RunCli({"bundle", "pack", Folder(), "--out", Path("other.bundle")});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("could not draw the picture emoji:cat"), std::string::npos) << refused.err;
}

TEST_F(BundleTest, RefusesALevelThatDoesNotHoldUpAndWritesNothing) {
  struct Case {
    std::string level;
    std::string message;
  };
  // The last two cases differ in how far the picture gets: none.png does not exist, while
  // Level_1.json is there and is turned down for its content.
  const Case cases[] = {
      {R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT", "DOG"], "lettersMatrix": [["C", "A", "T"]]})",
       "Level_1 (" + Folder() + "/Level_1.json): word \"DOG\" is not found in the grid"},
      {R"({"isEnglish": true, "levelType": "Riddle", "words": [], "lettersMatrix": [["C", "A", "T"]]})", "Level_1 (" + Folder() + "/Level_1.json): has no words"},
      {R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT"], "lettersMatrix": [["C", "A", "T"]], "levelImage": "none.png"})",
       "picture file " + Folder() + "/none.png is not there"},
      {R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT"], "lettersMatrix": [["C", "A", "T"]], "levelImage": "Level_1.json"})",
       "Level_1.json is not a PNG picture"},
  };
  for (const Case& c : cases) {
    WriteLevel("Level_1", c.level);
    const auto result = RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")});
    EXPECT_EQ(result.code, 1) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The cases share one output path, so a bundle left behind by any of them would also show up
    // in the next.
    EXPECT_FALSE(std::filesystem::exists(Path("out.bundle")));
  }
}

TEST_F(BundleTest, MeaningsTravelWithTheirWordsAndMustMatchThem) {
  WriteLevel("Level_1", R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT", "AT"], "lettersMatrix": [["C", "A", "T"], ["A", "T", "X"]],
                            "levelImage": {"card": "Who purrs, and where?"},
                            "wordMeanings": ["A small pet that purrs.", "In or near a place."]})");
  ASSERT_EQ(RunCli({"bundle", "pack", Folder(), "--out", Path("out.bundle")}).code, 0);
  std::string error;
  auto bundle = LevelBundle::Open(Path("out.bundle"), error);
  ASSERT_TRUE(bundle) << error;
  // Meanings belong to words by position, so both their order and their number matter.
  EXPECT_EQ(bundle->Levels()[0].wordMeanings, (std::vector<std::string>{"A small pet that purrs.", "In or near a place."}));

  WriteLevel("Level_1", R"({"isEnglish": true, "levelType": "Riddle", "words": ["CAT", "AT"], "lettersMatrix": [["C", "A", "T"], ["A", "T", "X"]],
                            "wordMeanings": ["A small pet that purrs."]})");
  const auto refused = RunCli({"level", "validate", Folder() + "/Level_1.json"});
  // A wrong number of meanings gives exit code 2, not the 1 of a level whose words are missing
  // from its grid.
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("1 meanings for 2 words"), std::string::npos) << refused.err;
}

TEST_F(BundleTest, UsageAndDamagedBundles) {
  // The text opens with the signature of a zip entry, so recognising the first bytes is not enough
  // to accept a file.
  WriteFile(Path("damaged.bundle"), "PK\x03\x04 and then nothing");
  const auto damaged = RunCli({"bundle", "list", Path("damaged.bundle")});
  EXPECT_EQ(damaged.code, 2);
  EXPECT_NE(damaged.err.find("not a level bundle"), std::string::npos) << damaged.err;
  // Four ways to misuse the command, each with code 2: no --out, a folder that does not exist, an
  // unknown action and no action at all.
  EXPECT_EQ(RunCli({"bundle", "pack", Folder()}).code, 2);
  EXPECT_EQ(RunCli({"bundle", "pack", Path("nowhere"), "--out", Path("x.bundle")}).code, 2);
  EXPECT_EQ(RunCli({"bundle", "unpack", Path("x.bundle")}).code, 2);
  EXPECT_EQ(RunCli({"bundle"}).code, 2);
}

}  // namespace
}  // namespace lex::editor
