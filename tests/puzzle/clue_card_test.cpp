// The card's text as the board writes it: found words go into their blanks, in the words' order,
// skipping the words the card spells out itself; cards whose blanks do not pair up stay as they are.
#include "puzzle/clue_card.h"

#include <gtest/gtest.h>

#include "puzzle/board_test_support.h"

using namespace lex;
using namespace lex::board_testing;

TEST(ClueCard, FoundWordsFillTheirBlanksInTheWordsOrder) {
  struct Case {
    std::string card;
    std::vector<std::string> words, found;
    std::string shown;
    int paired;
  } cases[] = {
      {"_________ is the mother of _________", {"NECESSITY", "INVENTION"}, {"INVENTION"},
       "_________ is the mother of INVENTION", 2},
      {"_________ is the mother of _________", {"NECESSITY", "INVENTION"}, {"INVENTION", "NECESSITY"},
       "NECESSITY is the mother of INVENTION", 2},
      // The card spells MEASURE out itself: the three blanks take the other three words.
      {"Measure _____, ___ ____", {"MEASURE", "TWICE", "CUT", "ONCE"}, {"MEASURE", "CUT"}, "Measure _____, CUT ____", 3},
      // Hebrew: a prefix stays in front of its blank, final forms come back, a word listed twice
      // takes its blanks in turn.
      {"כל ה____ ____", {"התחלות", "קשות"}, {"התחלות"}, "כל ההתחלות ____", 2},
      {"____ תחת ____", {"עינ", "תחת", "עינ"}, {"עינ", "עינ"}, "עין תחת עין", 2},
      {"ו____ יותר מרבותיי", {"מרבותיי", "מחבריי"}, {"מחבריי"}, "ומחבריי יותר מרבותיי", 1},
      // Blanks that pair with no words one to one stay blank.
      {"____ and ____", {"SLOW", "STEADY", "WINS"}, {"SLOW"}, "____ and ____", 0},
      {"What has keys?", {"PIANO"}, {"PIANO"}, "What has keys?", 0},
  };
  for (const Case& c : cases) {
    ClueCard card(c.card, c.words);
    for (const std::string& word : c.found) card.Fill(word);
    EXPECT_EQ(card.Text(), c.shown) << c.card;
    EXPECT_EQ(card.PairedBlanks(), c.paired) << c.card;
  }
}

namespace {

class ProverbCard : public BoardTest {};

}  // namespace

TEST_F(ProverbCard, AFoundWordIsWrittenIntoTheSentenceOnTheBoard) {
  auto level = MakeLevel(LevelType::Proverb, {"AN", "APPLE"}, {"APPLE", "ANXXX"});
  level->cardText = "__ ____ a day";
  Organize(level);
  engine::SceneObject* text = Find("BoardSafe/screen_container/clue_text");
  ASSERT_TRUE(text->ActiveInHierarchy());
  EXPECT_EQ(TextOf(text), "__ ____ a day");
  Trace({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  EXPECT_EQ(TextOf(text), "__ APPLE a day");
  // A level without a card shows its picture and no text.
  Organize(MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}));
  EXPECT_FALSE(text->ActiveInHierarchy());
}

// A written card is as tall as its text needs, within the card's bounds, and the board below
// takes the rest; a picture gets the whole card again after a written one.
TEST_F(ProverbCard, TheCardTakesTheHeightItsTextNeedsAndTheBoardTheRest) {
  engine::SceneObject* card = Find("BoardSafe/screen_container");
  engine::SceneObject* boardArea = Find("BoardSafe/board_container");
  const float fullCard = card->RectSize().y, fullBoard = boardArea->RectSize().y;
  auto heightsFor = [&](const std::string& cardText) {
    auto level = MakeLevel(LevelType::Proverb, {"AN", "APPLE"}, {"APPLE", "ANXXX"});
    level->cardText = cardText;
    Organize(level);
    EXPECT_NEAR(card->RectSize().y + boardArea->RectSize().y, fullCard + fullBoard, 0.5f) << cardText;
    return card->RectSize().y;
  };
  const float shortCard = heightsFor("__ ____");
  std::string longText = "__ ____";
  for (int i = 0; i < 12; ++i) longText += " keeps the doctor away";
  const float longCard = heightsFor(longText);
  EXPECT_LT(shortCard, fullCard * 0.7f);
  EXPECT_GT(longCard, shortCard);
  EXPECT_LE(longCard, fullCard);
  Organize(MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}));
  EXPECT_FLOAT_EQ(card->RectSize().y, fullCard);
}
