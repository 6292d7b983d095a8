// Tracing answers with the keyboard: typed letters follow a path of the tiles on every kind of
// board, keep the tiles already chosen, take letters back, submit, clear, and refuse what no
// path spells.
#include "puzzle/board_test_support.h"

#include "puzzle/keyboard_tracing.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class KeyboardTracingTest : public BoardTest {
 protected:
  void Type(const std::string& text) {
    game.runtime.Input().TypeText(text);
    game.Frames(1);
  }
  void Key(engine::Key key) {
    if (key == engine::Key::Backspace) game.runtime.Input().Backspace();
    else if (key == engine::Key::Return) game.runtime.Input().ReturnKey();
    else game.runtime.Input().NavigationKey(key);
    game.Frames(1);
  }
  void Escape() {
    game.runtime.Input().BackKey();
    game.Frames(1);
  }
  std::string Selected() { return LetterController::GetWord(); }
  bool Found(const std::string& word) {
    return std::find(LetterController::boardWords.begin(), LetterController::boardWords.end(), word) ==
           LetterController::boardWords.end();
  }
};

}  // namespace

TEST_F(KeyboardTracingTest, ATypedWordIsTracedAndEnterFindsItOnEveryKindOfBoard) {
  // CAT bends down through the snake grids; in word search it runs straight down the first column.
  const std::vector<std::string> snake = {"CAXD", "XTXO", "XXXG"};
  const struct {
    LevelType kind;
    std::vector<std::string> rows;
  } cases[] = {{LevelType::Proverb, snake},
               {LevelType::RelatedWords, snake},
               {LevelType::Riddle, snake},
               {LevelType::GeneralKnowledge, snake},
               {LevelType::WordSearch, {"CXXD", "AXXO", "TXXG", "XXXX"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(LevelTypeName(c.kind));
    Organize(MakeLevel(c.kind, {"CAT", "DOG"}, c.rows));
    Type("ca");
    Type("t");
    EXPECT_EQ(Selected(), "CAT");
    Key(engine::Key::Return);
    EXPECT_TRUE(Found("CAT"));
    EXPECT_FALSE(Found("DOG"));
    EXPECT_EQ(Selected(), "");
    LetterController::NewLevelReset();
  }
}

TEST_F(KeyboardTracingTest, TypingKeepsTheChosenTilesBackspaceTakesBackAndRefusedLettersLeaveItAsItWas) {
  // CA either along the top row or down the first column; T touches both As, R only the lower one.
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "CAR", "DOG"}, {"CAXD", "ATXO", "RXXG"}));
  Type("CA");
  const std::vector<GridPos> chosen = LetterController::selectedPositions;
  Type("T");
  EXPECT_EQ(Selected(), "CAT");
  EXPECT_TRUE(std::equal(chosen.begin(), chosen.end(), LetterController::selectedPositions.begin()));
  Type("Q");  // on no tile
  EXPECT_EQ(Selected(), "CAT");
  Key(engine::Key::Backspace);
  EXPECT_EQ(LetterController::selectedPositions, chosen);
  Type("R");  // on from the lower A only: the word takes that way if it had not
  EXPECT_EQ(LetterController::selectedPositions, (std::vector<GridPos>{{0, 0}, {0, 1}, {0, 2}}));
  for (int i = 0; i < 4; ++i) Key(engine::Key::Backspace);  // one more than there is
  EXPECT_EQ(Selected(), "");
}

TEST_F(KeyboardTracingTest, EscapeClearsATypedWordBeforeItIsTheBackKey) {
  ScreenController::currScreen = ScreenController::Screens::BoardCanvas;
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "XXXG"}));
  Type("DO");
  Escape();
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::BoardCanvas);
  for (engine::SceneObject* tile : LetterController::boardLetters.All())
    EXPECT_EQ(tile->Find("letterData")->GetComponent<engine::Image>()->color, engine::Color::White());
  EXPECT_FALSE(DialogController::instance->IsDialogExists("general_dialog"));
  Escape();  // nothing typed: the back key, which asks before leaving the board
  EXPECT_TRUE(DialogController::instance->IsDialogExists("general_dialog"));
}

TEST_F(KeyboardTracingTest, NoLetterIsTracedWhileADialogIsOpenOrAFingerIsTracing) {
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "XXXG"}));
  DialogController::instance->GeneralDialog("t", "d", false);
  game.Frames(1);
  Type("CAT");
  EXPECT_EQ(Selected(), "");
  DialogController::instance->CloseAllDialogs();
  game.Frames(1);

  game.runtime.Input().PointerDown(ScreenPoint(Tile(3, 0)));
  game.Frames(1);
  Type("CAT");
  EXPECT_EQ(Selected(), "D");
}

TEST_F(KeyboardTracingTest, AHebrewFinalLetterAndItsUsualFormFindEachOther) {
  Organize(MakeLevel(LevelType::Proverb, {"שלום", "עולם"}, {"שלום", "עולם"}));
  Type("שלומ");  // typed with the usual mem, the tile shows the final one
  EXPECT_EQ(Selected(), "שלום");
  Key(engine::Key::Return);
  EXPECT_TRUE(Found("שלום"));
}
