// The window changes shape during a level: the board lays out again for the new screen, every
// tile stays on it, and a word traced afterwards is found.
#include "puzzle/board_test_support.h"

using namespace lex;
using namespace lex::board_testing;

TEST_F(BoardTest, AResizeDuringALevelKeepsEveryTileOnScreenAndTheBoardPlayable) {
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "XXXG"}));
  Trace({{3, 0}, {3, 1}, {3, 2}});  // DOG, at the phone's shape
  ASSERT_EQ(LetterController::boardWords, std::vector<std::string>{"CAT"});
  const struct {
    const char* shape;
    engine::Vec2 size;
  } shapes[] = {{"wide", {1600, 900}}, {"square", {900, 900}}, {"tall", {540, 1170}}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.shape);
    game.runtime.SetScreenSize(s.size);
    game.Frames(2);
    for (engine::SceneObject* tile : LetterController::boardLetters.All()) {
      const engine::Vec2 at = ScreenPoint(tile);
      EXPECT_TRUE(at.x > 0 && at.x < s.size.x && at.y > 0 && at.y < s.size.y) << tile->Name();
    }
  }
  game.runtime.SetScreenSize({1600, 900});
  game.Frames(2);
  Trace({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_TRUE(LetterController::boardWords.empty()) << "CAT was found after the window turned wide";
}
