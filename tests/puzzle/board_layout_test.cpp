// The board's layout: tiles from small to large grids, reused tiles, disabled tiles, word slots,
// word-search pictures, colours and titles.
#include <array>

#include "puzzle/board_test_support.h"

#include "engine/ui/layout_components.h"
#include "puzzle/letter.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

using BoardLayout = BoardTest;

// A square grid of `side`, row y all of letter A + y, with one word along the top row.
LevelPtr SquareLevel(LevelType type, int side) {
  // A side of 3 gives the rows AAA, BBB and CCC with the word AAA, so a tile's letter tells which
  // row it was placed in.
  std::vector<std::string> rows;
  for (int y = 0; y < side; ++y) rows.push_back(std::string(static_cast<size_t>(side), static_cast<char>('A' + y)));
  return MakeLevel(type, {std::string(static_cast<size_t>(side), 'A')}, rows);
}

// Corner 0 is the lower left and corner 2 the upper right, so their difference gives the size in
// world units, with y growing upwards.
engine::Rect WorldRect(engine::SceneObject* object) {
  engine::Vec2 corners[4];
  object->WorldCorners(corners);
  return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  // Half a unit of tolerance, so rounding in the layout does not count as leaving the frame.
  const float slack = 0.5f;
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack && inner.y + inner.height <= outer.y + outer.height + slack;
}

}  // namespace

TEST_F(BoardLayout, TilesFillTheirGridInReadingOrderAndStayInsideTheFrameFromThreeToTenColumns) {
  struct Case {
    LevelType type;
    // The smallest tile width accepted for this kind and size; a grid that fits its frame by
    // shrinking its tiles too far still fails.
    int side;
    float minTile;
  } cases[] = {{LevelType::RelatedWords, 3, 200}, {LevelType::RelatedWords, 8, 70}, {LevelType::Riddle, 10, 55},
               {LevelType::WordSearch, 3, 250}, {LevelType::WordSearch, 10, 85}};
  for (const Case& c : cases) {
    Organize(SquareLevel(c.type, c.side));
    engine::SceneObject* container = Item(BoardUI::BoardItems::LettersContainer);
    SCOPED_TRACE(std::to_string(c.side) + (c.type == LevelType::WordSearch ? " word search" : ""));
    ASSERT_EQ(container->ChildCount(), c.side * c.side);
    engine::Rect frame = WorldRect(Item(BoardUI::BoardItems::BoardContainer));
    // Three neighbouring tiles are enough to show the direction of both axes.
    engine::Rect first = WorldRect(Tile(0, 0)), right = WorldRect(Tile(1, 0)), below = WorldRect(Tile(0, 1));
    EXPECT_GE(Tile(0, 0)->RectSize().x, c.minTile);
    EXPECT_GT(right.x, first.x);   // column 1 to the right of column 0
    EXPECT_LT(below.y, first.y);   // row 1 below row 0
    // The first and last tiles are opposite corners of a regular grid, so when both are inside the
    // frame the ones between are too.
    EXPECT_TRUE(Inside(WorldRect(Tile(c.side - 1, c.side - 1)), frame));
    EXPECT_TRUE(Inside(first, frame));
    // Tile takes the column first. With the two swapped this would be the third row and show C.
    EXPECT_EQ(TextOf(Tile(2, 0)->Find("letterData/letterText")), "A");
    EXPECT_EQ(Letter::OfTile(Tile(2, 1))->letterPos, (GridPos{2, 1}));
  }
}

// Twenty tiles become nine. The first tile must be the same object as before, and the last one
// must show the new letter S and not what its earlier use left there.
TEST_F(BoardLayout, ASmallerLevelReusesTilesAndDropsTheSurplus) {
  auto big = MakeLevel(LevelType::Riddle, {"ABC"}, {"ABCDE", "FGHIJ", "KLMNO", "PQRST"});
  Organize(big);
  engine::SceneObject* container = Item(BoardUI::BoardItems::LettersContainer);
  ASSERT_EQ(container->ChildCount(), 20);
  engine::SceneObject* firstTile = Tile(0, 0);
  Organize(MakeLevel(LevelType::Riddle, {"AB"}, {"ABX", "YZW", "QRS"}));
  EXPECT_EQ(container->ChildCount(), 9);
  EXPECT_EQ(Tile(0, 0), firstTile);
  EXPECT_EQ(TextOf(Tile(2, 2)->Find("letterData/letterText")), "S");
}

// Y in the middle of XYZ belongs to no answer. In proverbs and related words such a tile is blank,
// grey and cannot be touched, while the other kinds keep it as a normal letter to mislead the
// player.
TEST_F(BoardLayout, LettersOfNoAnswerAreBlankGreyTilesInProverbsButDecoysInRiddles) {
  struct Case {
    LevelType type;
    bool disabled;
  } cases[] = {{LevelType::Proverb, true}, {LevelType::RelatedWords, true}, {LevelType::Riddle, false},
               {LevelType::GeneralKnowledge, false}, {LevelType::WordSearch, false}};
  for (const Case& c : cases) {
    Organize(MakeLevel(c.type, {"CAT"}, {"CAT", "XYZ"}));
    engine::SceneObject* decoy = Tile(1, 1);
    SCOPED_TRACE(std::string(LevelTypeName(c.type)));
    EXPECT_EQ(TextOf(decoy->Find("letterData/letterText")).empty(), c.disabled);
    EXPECT_EQ(decoy->Find("letterData/interactableArea")->ActiveSelf(), !c.disabled);
    engine::Color grey;
    engine::ParseHtmlColor("#CACACA", grey);
    // Compared with the flag and not just checked for grey, so a decoy that turned grey would fail
    // as well.
    EXPECT_EQ(ImageColor(decoy->Find("letterData")) == grey, c.disabled);
    // A tile that is part of an answer stays usable in every kind.
    EXPECT_TRUE(Tile(0, 0)->Find("letterData/interactableArea")->ActiveSelf());
  }
}

// The world rectangle of a UI object: left, bottom, right, top.
static std::array<float, 4> WorldBox(engine::SceneObject* object) {
  // Holds the four edges and not a size, which suits the comparisons of one object's edge with
  // another's below.
  engine::Vec2 corners[4];
  object->WorldCorners(corners);
  return {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
}

TEST_F(BoardLayout, WordSlotsShowABoxPerLetterAndFitTheBoardUpToTenAnswers) {
  struct Case {
    // The single word must come first, because its box size is the measure for the cases after it.
    int words, letters;
  } cases[] = {{1, 5}, {5, 7}, {8, 7}, {10, 8}};  // up to 80 letters
  float singleBox = 0;
  for (const Case& c : cases) {
    std::vector<std::string> words;
    // Each word repeats its own letter, so the words differ and have equal length. The grid holds
    // only Z, as just the layout of the slots is looked at here.
    for (int i = 0; i < c.words; ++i) words.push_back(std::string(static_cast<size_t>(c.letters), static_cast<char>('A' + i)));
    Organize(MakeLevel(LevelType::Riddle, words, std::vector<std::string>(10, std::string(10, 'Z'))));
    engine::SceneObject* fill = Item(BoardUI::BoardItems::WordFillContainer);
    ASSERT_EQ(fill->ChildCount(), c.words);
    auto strip = WorldBox(fill);
    auto grid = WorldBox(Item(BoardUI::BoardItems::LettersContainer));
    // The lower edge of the strip has to lie above the upper edge of the letters.
    EXPECT_GT(strip[1], grid[3]) << c.words << " answers: the slots run into the grid";
    for (engine::SceneObject* slot : fill->Children()) {
      EXPECT_EQ(slot->Find("boxes")->ChildCount(), c.letters);
      auto shown = WorldBox(slot);
      EXPECT_GE(shown[0], strip[0] - 0.01f) << c.words << " answers: a slot leaves the strip";
      EXPECT_LE(shown[2], strip[2] + 0.01f) << c.words << " answers: a slot leaves the strip";
      EXPECT_GE(shown[1], strip[1] - 0.01f) << c.words << " answers: a slot leaves the strip";
    }
    // The slot's height serves as the size of its boxes.
    float box = fill->Child(0)->RectSize().y;
    if (c.words == 1) singleBox = box;
    else EXPECT_LT(box, singleBox) << "a lone answer gets the largest boxes";
  }
  Organize(MakeLevel(LevelType::Proverb, {"שלום", "עולם"}, {"שלום", "עולם"}));
  engine::SceneObject* fill = Item(BoardUI::BoardItems::WordFillContainer);
  ASSERT_NE(fill->Find("שלום"), nullptr);
  // On a fresh board the coloured fill is hidden, but its text is already in place.
  EXPECT_FALSE(fill->Find("שלום/word_fill_color")->ActiveSelf());
  EXPECT_EQ(TextOf(fill->Find("עולם/word_fill_color/word_text")), "עולם");
  // Hebrew reads right to left: the first word's slot stands to the right of the second's, and
  // a word's first letter in its rightmost box, its last in its final form.
  EXPECT_GT(fill->Find("שלום")->Position().x, fill->Find("עולם")->Position().x);
  engine::SceneObject* letters = fill->Find("שלום/word_fill_color/letters");
  // Children follow the order of the letters in the word, so child 0 is the first letter even
  // though it stands furthest to the right.
  EXPECT_EQ(TextOf(letters->Child(0)->Find("letter")), "ש");
  EXPECT_EQ(TextOf(letters->Child(3)->Find("letter")), "ם");
  EXPECT_GT(letters->Child(0)->Position().x, letters->Child(3)->Position().x);
}

// Four pictures take a quarter of the width each in one row. Six become two rows of three and
// eight two rows of four, so the share depends on the columns and not on the number of pictures.
TEST_F(BoardLayout, WordSearchPicturesShareOneRowUpToFourAndTwoRowsFromFive) {
  struct Case {
    int pictures;
    float widthShare;
    bool twoRows;
  } cases[] = {{4, 0.25f, false}, {6, 1.0f / 3, true}, {8, 0.25f, true}};
  for (const Case& c : cases) {
    std::vector<std::string> words;
    // One-letter words A, B, C and so on, which also name the picture objects looked up below.
    for (int i = 0; i < c.pictures; ++i) words.push_back(std::string(1, static_cast<char>('A' + i)));
    auto level = MakeLevel(LevelType::WordSearch, words, {"ABCD", "EFGH"});
    // One entry for each word, as the pictures are matched to the answers.
    level->wordsearchImages.assign(static_cast<size_t>(c.pictures), "");
    Organize(level);
    engine::SceneObject* screen = Item(BoardUI::BoardItems::ScreenContainer);
    engine::SceneObject* pictures = screen->Find("wordsearch_container");
    ASSERT_TRUE(pictures->ActiveInHierarchy());
    EXPECT_FALSE(screen->Find("screen_image")->ActiveSelf());
    EXPECT_EQ(pictures->ChildCount(), c.pictures);
    EXPECT_NE(pictures->Find("C"), nullptr);
    auto* grid = pictures->GetComponent<engine::GridLayoutGroup>();
    // The usable width is what remains after the padding and twice the spacing for each picture.
    // All pictures count here, not only those in one row.
    float inner = screen->RectSize().x - float(grid->padding.left + grid->padding.right) - grid->spacing.x * 2 * float(c.pictures);
    EXPECT_NEAR(grid->cellSize.x, inner * c.widthShare, 0.01f) << c.pictures;
    // The first and the last picture differ in height exactly when there is a second row.
    EXPECT_EQ(pictures->Find("A")->Position().y != pictures->Find(words.back())->Position().y, c.twoRows) << c.pictures;
  }
}

TEST_F(BoardLayout, PictureAreaColourKindTitleAndLevelTitle) {
  auto level = MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"});
  // The level's colour comes without the leading #, and the expected value is parsed with it.
  level->customBoardColor = "3B6A85";
  // The playing level counts from 0 and the title from 1, so 11 is shown as 12.
  CommonData::currLevelPlaying = 11;
  Organize(level);
  engine::Color expected;
  engine::ParseHtmlColor("#3B6A85", expected);
  EXPECT_EQ(ImageColor(Item(BoardUI::BoardItems::ScreenContainer)), expected);
  EXPECT_EQ(TextOf(Find("BoardSafe/level_title_text")), L("LEVEL_TITLE") + " 12");
  EXPECT_EQ(TextOf(Find("BoardSafe/screen_container/level_type_text")), L("RIDDLE"));
  engine::ParseHtmlColor("#9E95FF", expected);
  EXPECT_EQ(Find("BoardSafe/screen_container/level_type_text")->GetComponent<engine::Text>()->color, expected);
  EXPECT_FALSE(Find("BoardSafe/vip_title")->ActiveSelf());

  auto gold = MakeLevel(LevelType::Proverb, {"CAT"}, {"CAT"});
  gold->isGoldLevel = true;
  gold->isVIP = true;
  // The VIP title takes its number from the player's record, again one higher: 2 is shown as floor
  // 3.
  CommonData::dbUser->SetVIPLevelNum(2);
  Organize(gold);
  engine::ParseHtmlColor("#5E4000", expected);
  EXPECT_EQ(ImageColor(Item(BoardUI::BoardItems::ScreenContainer)), expected);
  EXPECT_EQ(TextOf(Find("BoardSafe/level_title_text")), L("FLOOR") + " 3");
  EXPECT_TRUE(Find("BoardSafe/vip_title")->ActiveSelf());
  // The VIP mark follows the English title on its line, clear of the kind pill below.
  game.Frames(1);
  engine::Rect mark = WorldRect(Find("BoardSafe/vip_title")), title = WorldRect(Find("BoardSafe/level_title_text"));
  engine::Rect pill = WorldRect(Find("BoardSafe/screen_container/level_type_text"));
  // With y growing upwards, the mark's lower edge must be at or above the pill's upper edge.
  EXPECT_GE(mark.y, pill.y + pill.height);
  EXPECT_GT(mark.x, title.x + title.width / 2);
  // The two vertical ranges must overlap, which is what standing on the same line means here.
  EXPECT_TRUE(mark.y < title.y + title.height && mark.y + mark.height > title.y);
  // Gold tiles keep white faces with gold letters.
  engine::ParseHtmlColor("#936A00", expected);
  EXPECT_EQ(Tile(0, 0)->Find("letterData/letterText")->GetComponent<engine::Text>()->color, expected);
}

// A level with a time limit swaps the clue bar for the timer, and the timer has its own clue
// button so clues stay within reach.
TEST_F(BoardLayout, TimedLevelsShowTheTimerAndOthersTheClueBar) {
  auto timed = MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"});
  timed->timeLimit = 45;
  Organize(timed);
  engine::SceneObject* bottom = Item(BoardUI::BoardItems::BottomContainer);
  EXPECT_TRUE(bottom->Find("time_container")->ActiveSelf());
  EXPECT_FALSE(bottom->Find("clue_container")->ActiveSelf());
  // The time is shown with one decimal, so 45 reads as 45.0.
  EXPECT_EQ(TextOf(bottom->Find("time_container/time_text")), "45.0 " + L("SECONDS"));
  EXPECT_TRUE(bottom->Find("time_container/clue_coin_butt")->ActiveSelf());

  // Organized on the same board, so the second level has to undo what the timed one switched on
  // and off.
  Organize(MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}));
  EXPECT_FALSE(bottom->Find("time_container")->ActiveSelf());
  EXPECT_TRUE(bottom->Find("clue_container")->ActiveSelf());
  EXPECT_EQ(TextOf(bottom->Find("clue_container/clue_coin_butt/text")), "10");
  // With no time limit startTime is left at -1, even right after a timed level.
  EXPECT_FLOAT_EQ(board().startTime, -1);
}
