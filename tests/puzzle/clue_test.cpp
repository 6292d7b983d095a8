// Clues: one letter of the first unfound answer per clue, paid in coins; the last letter solves.
#include "puzzle/board_test_support.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class Clues : public BoardTest {
 protected:
  // BEAR (row 0) is longer than CAT, so it comes first in the placements; the level lists CAT first.
  LevelPtr Level() { return MakeLevel(LevelType::Riddle, {"CAT", "BEAR"}, {"BEAR", "CATX", "XXXX"}); }
  ClueController& clues() { return *ClueController::instance; }
  float Coins() { return CommonData::dbUser->Coins(); }
  engine::Color TileColor(int x, int y) { return ImageColor(Tile(x, y)->Find("letterData")); }
};

}  // namespace

TEST_F(Clues, EachClueRevealsTheNextLetterAndTheLastOneSolvesTheWordLikeARightAnswer) {
  OthersTimeOn(9);
  Organize(Level());
  for (int clue = 0; clue < 2; ++clue) clues().BuyClue();
  EXPECT_FLOAT_EQ(Coins(), 100 - 2 * Prices::CLUE_PRICE);
  EXPECT_NE(TileColor(0, 1), engine::Color::White());  // C and A of CAT, the level's first word
  EXPECT_EQ(TileColor(1, 1), TileColor(0, 1));
  EXPECT_EQ(TileColor(2, 1), engine::Color::White());
  EXPECT_EQ(LetterController::boardWords.size(), 2u);
  // A revealed letter carries the clue's ring, which a found word's letters do not.
  auto ringed = [&](int x, int y) { return Tile(x, y)->Find("letterData/clue_mark")->ActiveSelf(); };
  EXPECT_TRUE(ringed(0, 1) && ringed(1, 1));
  EXPECT_FALSE(ringed(2, 1));

  clues().BuyClue();
  EXPECT_FALSE(ringed(0, 1) || ringed(1, 1) || ringed(2, 1));  // CAT is found now
  EXPECT_EQ(LetterController::boardWords, std::vector<std::string>{"BEAR"});
  EXPECT_TRUE(Find("BoardSafe/board_container/word_fill_container/CAT/word_fill_color_done")->ActiveSelf());
  EXPECT_TRUE(LetterController::instance->usedClues);
  // A right answer by clue pays the word, but the clues reset the streak before it.
  EXPECT_FLOAT_EQ(Coins(), 100 - 3 * Prices::CLUE_PRICE + 4);

  // A four-letter word takes four clues; the fourth ends the level without recording its time.
  for (int clue = 0; clue < 4; ++clue) clues().BuyClue();
  EXPECT_TRUE(LetterController::boardWords.empty());
  EXPECT_EQ(LevelAPI::levelLeaderboardLocal[9].size(), 1u);
}

TEST_F(Clues, ACluePlayersCannotAffordTakesAndRevealsNothing) {
  SetPlayer(9, Prices::CLUE_PRICE - 1);
  Organize(Level());
  clues().BuyClue();
  EXPECT_FLOAT_EQ(Coins(), Prices::CLUE_PRICE - 1);
  EXPECT_EQ(TileColor(0, 1), engine::Color::White());
  EXPECT_TRUE(Shows(L("EARN_FREE_COINS")));  // the free-coins offer instead
}

TEST_F(Clues, VIPPlayersPayHalfAndTheBarShowsIt) {
  CommonData::dbUser->SetIsVIP(true);
  Organize(Level());
  EXPECT_EQ(TextOf(Item(BoardUI::BoardItems::BottomContainer)->Find("clue_container/clue_coin_butt/text")), "5");
  clues().BuyClue();
  EXPECT_FLOAT_EQ(Coins(), 95);
}

TEST_F(Clues, AClueResetsTheStreakAndAWordFoundByThePlayerRestartsTheClues) {
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG", "BEE"}, {"CATX", "DOGX", "BEEX"}));
  Trace({{0, 2}, {1, 2}, {2, 2}});
  EXPECT_EQ(LetterController::correctAnsInRow, 1);
  clues().BuyClue();  // C of CAT
  EXPECT_EQ(LetterController::correctAnsInRow, 0);
  Trace({{0, 0}, {1, 0}, {2, 0}});  // the player finds CAT: the clue in progress is forgotten
  EXPECT_FALSE(clues().currWord.has_value());
  clues().BuyClue();
  EXPECT_EQ(clues().currWord, "DOG");
  EXPECT_EQ(clues().clueInds, (std::vector<GridPos>{{0, 1}}));
}
