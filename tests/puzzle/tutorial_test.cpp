// The tutorial of the first levels: explanation dialogs, the lifted tiles and the pointer that
// traces one answer after the other, skipping.
#include "puzzle/board_test_support.h"

#include "engine/ui/canvas.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class Tutorial : public BoardTest {
 protected:
  Tutorial() { SetPlayer(1); }

  // The player's first map level, on the board.
  void StartLevel(LevelPtr level) {
    LevelController::instance->levels = {level};
    Organize(level);
  }
  TutorialController& tutorial() { return *TutorialController::instance; }
  bool Lifted(int x, int y) { return Tile(x, y)->GetComponent<engine::Canvas>() != nullptr; }
  engine::SceneObject* Pointer() { return Find("tutorial_canvas/pointer"); }
  // Closes the explanations and the notice, and waits (three seconds at most) until they are gone.
  void CloseDialogs() {
    for (int frame = 0; Dialog("general_dialog") && frame < 180; ++frame) {
      Tap("general_dialog", "buttons/green_button");
      game.Frames(1);
    }
    ASSERT_EQ(Dialog("general_dialog"), nullptr) << "the explanations did not close";
    if (Dialog("warning")) Tap("warning", "button_container/buy_button");
    game.Seconds(2.5);
  }
  // The tiles the pointer passes, in order, over `seconds`.
  std::vector<engine::SceneObject*> PointerPath(double seconds, const std::vector<engine::SceneObject*>& tiles) {
    std::vector<engine::SceneObject*> passed;
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      game.Frames(1);
      if (!Pointer()->ActiveInHierarchy()) continue;
      for (engine::SceneObject* tile : tiles) {
        engine::Vec3 a = Pointer()->Position(), b = tile->Position();
        bool over = std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
        if (over && (passed.empty() || passed.back() != tile)) passed.push_back(tile);
      }
    }
    return passed;
  }
};

}  // namespace

TEST_F(Tutorial, ThePointerTracesTheFirstWordThenMovesOnToTheNextAfterItIsFound) {
  StartLevel(MakeLevel(LevelType::RelatedWords, {"CAT", "DOG"}, {"CAT", "DOG"}));
  EXPECT_TRUE(tutorial().isTutorialOn);
  EXPECT_TRUE(Shows(L("RELATED_WORDS_DESC1")));
  EXPECT_TRUE(Find("tutorial_canvas")->ActiveSelf());
  EXPECT_TRUE(Lifted(0, 0) && Lifted(1, 0) && Lifted(2, 0));
  EXPECT_FALSE(Lifted(0, 1));

  // The pointer rests on the first tile, pops in and glides over the word's tiles in order, again.
  std::vector<engine::SceneObject*> word = {Tile(0, 0), Tile(1, 0), Tile(2, 0)};
  std::vector<engine::SceneObject*> twice = {Tile(0, 0), Tile(1, 0), Tile(2, 0), Tile(0, 0), Tile(1, 0), Tile(2, 0)};
  EXPECT_EQ(PointerPath(2.9, word), twice);  // a loop takes about 1.5 s

  CloseDialogs();
  Trace({{0, 0}, {1, 0}, {2, 0}});
  game.Frames(3);
  EXPECT_TRUE(Shows(L("RELATED_WORDS_DESC2")));
  EXPECT_FALSE(Lifted(0, 0));
  EXPECT_TRUE(Lifted(0, 1) && Lifted(2, 1));
  EXPECT_TRUE(tutorial().isTutorialOn);
  game.Seconds(1.2);
  EXPECT_TRUE(Pointer()->ActiveSelf());
  // Tutorial levels pay nothing.
  EXPECT_FLOAT_EQ(CommonData::dbUser->Coins(), 100);
}

TEST_F(Tutorial, RiddlesOpenNoSecondDialogAndAWordWithoutPlacementShowsNoPointer) {
  StartLevel(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CAT", "DOG"}));
  CloseDialogs();
  Trace({{0, 0}, {1, 0}, {2, 0}});
  game.Frames(3);
  EXPECT_EQ(LetterController::boardWords, std::vector<std::string>{"DOG"});
  EXPECT_EQ(Dialog("general_dialog"), nullptr);

  StartLevel(MakeLevel(LevelType::Proverb, {"ZEBRA"}, {"CAT", "DOG"}));
  EXPECT_TRUE(Shows(L("PROVERB_DESC1")));
  game.Seconds(1);
  EXPECT_FALSE(Pointer()->ActiveInHierarchy());
}

TEST_F(Tutorial, SkippingOnLevelThreeMakesLevelFourTheFirstPayingLevel) {
  SetPlayer(3);
  StartLevel(MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}));
  tutorial().SkipTutorial();
  EXPECT_EQ(Prices::TUTORIAL_END_LEVEL, 3);
  EXPECT_FALSE(tutorial().isTutorialOn);
  EXPECT_FALSE(Find("tutorial_canvas")->ActiveSelf());
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 3);  // the level counts as won
  EXPECT_FLOAT_EQ(CommonData::dbUser->Coins(), 100);
  EXPECT_FALSE(TutorialController::IsTutorialLevel());
  CommonData::currLevelPlaying = 3;  // level 4 on the board
  EXPECT_GT(board().GetCoinsReward(true, 1), 0);
}

TEST_F(Tutorial, NonTutorialLevelsShowNone) {
  SetPlayer(Prices::TUTORIAL_END_LEVEL + 1);
  StartLevel(MakeLevel(LevelType::RelatedWords, {"CAT", "DOG"}, {"CAT", "DOG"}));
  EXPECT_FALSE(tutorial().isTutorialOn);
  EXPECT_FALSE(Lifted(0, 0));
  Trace({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(Dialog("general_dialog"), nullptr);
}
