// A level whose words the board cannot place (a grid larger than the board's, a grid with more
// ways to trace a word than the search may walk) is refused with the error dialog instead of
// stalling the board, and the player goes back to the map.
#include <random>

#include "puzzle/board_test_support.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

using BoardRefusal = BoardTest;

// Two letters at random and a long word of them: far more paths than the search's budget.
LevelPtr TooManyPaths() {
  std::mt19937 random(2);
  std::vector<std::string> rows(10);
  for (std::string& row : rows) {
    for (int x = 0; x < 10; ++x) row += random() % 2 ? "A" : "B";
  }
  std::string word;
  for (int i = 0; i < 30; ++i) word += random() % 2 ? "A" : "B";
  return MakeLevel(LevelType::Riddle, {word}, rows);
}

LevelPtr TooLarge() { return MakeLevel(LevelType::Riddle, {"CAT"}, std::vector<std::string>(10, "CATCATCATCA")); }

}  // namespace

TEST_F(BoardRefusal, ALevelItCannotPlaceShowsTheErrorDialogAndLeadsBackToTheMap) {
  for (const LevelPtr& level : {TooManyPaths(), TooLarge()}) {
    Organize(level);
    EXPECT_TRUE(Shows(L("LEVEL_NOT_PLAYABLE")));
    EXPECT_TRUE(board().wordsIndexes.empty());
    EXPECT_FALSE(Shows(FormatText(L("LEVEL_DIALOG_WORDS"), {"0"})));
    Tap("general_dialog", "buttons/green_button");
    EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::Maps);
  }
}
