// The window changes shape during a level: the board lays out again for the new screen, every
// tile stays on it and inside the letters' frame, and a word traced afterwards is found.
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
    engine::Vec2 frame[4];
    Item(BoardUI::BoardItems::LettersContainer)->WorldCorners(frame);
    for (engine::SceneObject* tile : LetterController::boardLetters.All()) {
      const engine::Vec2 at = ScreenPoint(tile);
      EXPECT_TRUE(at.x > 0 && at.x < s.size.x && at.y > 0 && at.y < s.size.y) << tile->Name();
      const engine::Vec3 world = tile->Position();
      EXPECT_TRUE(world.x > frame[0].x && world.x < frame[2].x && world.y > frame[0].y && world.y < frame[2].y)
          << tile->Name() << " lies outside the letters' frame";
    }
  }
  game.runtime.SetScreenSize({1600, 900});
  game.Frames(2);
  Trace({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_TRUE(LetterController::boardWords.empty()) << "CAT was found after the window turned wide";
}

TEST_F(BoardTest, ALevelOpenedInAWideWindowLaysItsTilesInsideTheCentredBoard) {
  game.Find("BoardCanvas")->SetActive(false);  // the board screen opens with the level, as in play
  game.runtime.SetScreenSize({1600, 900});
  game.Frames(2);
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "XXXG"}));
  engine::Vec2 frame[4];
  Item(BoardUI::BoardItems::LettersContainer)->WorldCorners(frame);
  EXPECT_NEAR(frame[0].x, -frame[2].x, 1e-3) << "the board stands in the middle";
  for (engine::SceneObject* tile : LetterController::boardLetters.All()) {
    const engine::Vec3 world = tile->Position();
    EXPECT_TRUE(world.x > frame[0].x && world.x < frame[2].x) << tile->Name() << " at " << world.x;
  }
}
