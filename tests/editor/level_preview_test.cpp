// level preview: the level drawn by the game itself, run headless, without packing the edition.
#include <gtest/gtest.h>

#include "editor/editor_test_support.h"

namespace lex::editor {
namespace {

using testing::EditorTest;
using testing::ReadFile;
using testing::RunCli;

// The game program inside the build tree, passed with --game. The build must define
// LEXICARTA_BINARY_DIR, and the game must be built before these tests run.
const std::string kGame = std::string(LEXICARTA_BINARY_DIR) + "/src/lexicarta";

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& png) {
  // Reads four bytes with the highest first: 0, 0, 1, 14 gives 1 * 256 + 14 = 270. The cast
  // matters because a plain char may be signed, which would turn bytes from 128 up into negative
  // numbers.
  const auto number = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(png[at + i]);
    return value;
  };
  // The height ends at byte 23, so anything shorter than 24 bytes gives 0x0 before number can read
  // past the end.
  return png.size() < 24 ? std::pair<int, int>{0, 0} : std::pair<int, int>{number(16), number(20)};
}

class PreviewTest : public EditorTest {};

TEST_F(PreviewTest, DrawsTheLevelAsTheBoardShowsIt) {
  WriteLevel("Level_7", R"({"isEnglish": true, "levelType": "Riddle", "levelImage": {"card": "Who purrs?"},
                            "words": ["CAT"], "lettersMatrix": [["C", "A", "T"], ["D", "O", "G"], ["X", "Y", "Z"]]})");
  const auto preview = RunCli({"level", "preview", Folder() + "/Level_7.json", "--out", Path("preview.png"), "--size", "270x585",
                               "--game", kGame});
  ASSERT_EQ(preview.code, 0) << preview.err;
  EXPECT_EQ(preview.out, "previewed " + Folder() + "/Level_7.json into " + Path("preview.png") + "\n");
  const std::string png = ReadFile(Path("preview.png"));
  // The hex escape ends at the P, which is no hex digit, so this is four bytes.
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");
  EXPECT_EQ(PngSize(png), (std::pair<int, int>{270, 585}));
}

TEST_F(PreviewTest, RefusesWhatItCannotShow) {
  WriteLevel("Level_1", R"({"isEnglish": true, "levelType": "Riddle", "levelImage": {"card": "?"}, "words": ["COW"],
                            "lettersMatrix": [["C", "A", "T"]]})");
  const std::string level = Folder() + "/Level_1.json";
  const auto missingWord = RunCli({"level", "preview", level, "--out", Path("x.png"), "--game", kGame});
  // The level itself is at fault here, hence 1. The runs below use the same level but give 2, so a
  // bad argument takes precedence over the missing word.
  EXPECT_EQ(missingWord.code, 1);
  EXPECT_NE(missingWord.err.find("word \"COW\" is not found in the grid"), std::string::npos) << missingWord.err;

  EXPECT_EQ(RunCli({"level", "preview", level}).code, 2);
  EXPECT_EQ(RunCli({"level", "preview", level, "--out", Path("x.png"), "--size", "9x9", "--game", kGame}).code, 2);
  EXPECT_EQ(RunCli({"level", "preview", level, "--out", Path("x.png"), "--game", Path("no-game")}).code, 2);
  // The folder none does not exist, and preview does not create it.
  EXPECT_EQ(RunCli({"level", "preview", level, "--out", Path("none/x.png"), "--game", kGame}).code, 2);
  EXPECT_FALSE(std::filesystem::exists(Path("x.png")));
}

}  // namespace
}  // namespace lex::editor
