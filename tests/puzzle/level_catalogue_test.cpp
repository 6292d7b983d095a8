/*
 * Fills catalogues with small made-up levels through AddBundleLevels, then checks the lists they
 * land in, lookups and moves by name or index, the ordering by kind and difficulty, the printed
 * text and the coins. Results are mostly compared as lists of names, so one expectation covers
 * both which levels are there and their order. A CapturedLog takes the messages and shows whether
 * a move was refused aloud or passed over in silence.
 */
#include <gtest/gtest.h>

#include "puzzle/editor_log.h"
#include "puzzle/level_catalogue.h"
#include "puzzle/level_rewards.h"

namespace lex {
namespace {

// Has one word unless told otherwise, because AddBundleLevels leaves out a level without words.
Level Named(const std::string& name, LevelType type = LevelType::RelatedWords, float difficulty = 0,
            std::size_t words = 1) {
  Level level;
  level.name = name;
  level.levelType = type;
  level.levelDifficulity = difficulty;
  level.words.assign(words, "AB");
  return level;
}

std::vector<std::string> Names(const std::vector<LevelPtr>& levels) {
  std::vector<std::string> names;
  for (const LevelPtr& level : levels) names.push_back(level->name);
  return names;
}

// The names land in the map list in the order given, so a name's place here is its index.
LevelCatalogue CatalogueOf(std::initializer_list<std::string> names) {
  LevelCatalogue catalogue;
  std::vector<Level> levels;
  for (const std::string& name : names) levels.push_back(Named(name));
  catalogue.AddBundleLevels(std::move(levels));
  return catalogue;
}

TEST(LevelCatalogue, BundleLevelsGoToTheirListsInOrder) {
  // Marked as both, it goes to the VIP list alone.
  Level vipAndDaily = Named("V1");
  vipAndDaily.isVIP = true;
  vipAndDaily.isDailyLevel = true;
  Level daily = Named("D1");
  daily.isDailyLevel = true;
  Level empty = Named("E1");
  empty.words.clear();
  LevelCatalogue catalogue;
  catalogue.AddBundleLevels({Named("M1"), vipAndDaily, empty, daily, Named("M2")});
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"M1", "M2"}));
  EXPECT_EQ(Names(catalogue.dailyLevels), std::vector<std::string>{"D1"});
  EXPECT_EQ(Names(catalogue.vipLevels), std::vector<std::string>{"V1"});
}

TEST(LevelCatalogue, GetLevelByNameFindsTheLastOne) {
  // A stands at 0 and 2 and the later place wins; an unknown name gives -1 and one line in the
  // log.
  LevelCatalogue catalogue = CatalogueOf({"A", "B", "A"});
  CapturedLog log;
  EXPECT_EQ(catalogue.GetLevelByName("A", log), 2);
  EXPECT_EQ(catalogue.GetLevelByName("Z", log), -1);
  EXPECT_EQ(log.Text(), "level name wasn't found!!!\n");
}

TEST(LevelCatalogue, MovesByNameLeaveTheFirstLevelWhereItIs) {
  LevelCatalogue catalogue = CatalogueOf({"L0", "L1", "L2", "L3"});
  CapturedLog log;
  // Moving L0 by name does nothing, nor does swapping another level with it, and none of these
  // three calls logs anything.
  catalogue.ReplaceTwoIndexes("L0", 2, log);
  catalogue.ReplaceTwoIndexes("L1", "L0", log);
  catalogue.RemoveAndInsertAtIndex("L0", 3, log);
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"L0", "L1", "L2", "L3"}));

  catalogue.ReplaceTwoIndexes("L1", 3, log);
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"L0", "L3", "L2", "L1"}));
  // L1 leaves index 3 and goes in at 1, pushing L3 and L2 one place on; a swap would have left L2
  // where it was.
  catalogue.RemoveAndInsertAtIndex("L1", 1, log);
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"L0", "L1", "L3", "L2"}));
  catalogue.ReplaceTwoIndexes("L2", "L3", log);
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"L0", "L1", "L2", "L3"}));
  // Given as an index, the first level is not held in place and moves to the end.
  catalogue.RemoveAndInsertAtIndex(0, 3, log);
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"L1", "L2", "L3", "L0"}));
  EXPECT_TRUE(log.entries.empty()) << log.Text();
}

TEST(LevelCatalogue, MovesPastTheEndAreRefused) {
  LevelCatalogue catalogue = CatalogueOf({"L0", "L1", "L2"});
  CapturedLog log;
  // Each refused call adds one entry and leaves the order alone; the bad index may be either
  // argument, below 0 as well as past the end.
  catalogue.RemoveAndInsertAtIndex("L1", 283, log);
  catalogue.ReplaceTwoIndexes("L2", 20, log);
  catalogue.ReplaceTwoIndexes(-1, 1, log);
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"L0", "L1", "L2"}));
  EXPECT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[0].text, "index out of range: 283 (3 levels)");
}

TEST(LevelCatalogue, SortLevelsByScoreDealsKindsInRoundsAndSpreadsWordSearch) {
  LevelCatalogue catalogue;
  // Listed out of difficulty order; "Level_33" has a fixed place at the front.
  catalogue.AddBundleLevels({
      Named("R3", LevelType::RelatedWords, 9), Named("Q1", LevelType::Riddle, 1),
      Named("P1", LevelType::Proverb, 2),      Named("R1", LevelType::RelatedWords, 3),
      Named("Q2", LevelType::Riddle, 4),       Named("Level_33", LevelType::Proverb, 5),
      Named("R2", LevelType::RelatedWords, 6), Named("W1", LevelType::WordSearch, 0.5f),
      Named("Q3", LevelType::Riddle, 7),       Named("P3", LevelType::Proverb, 8),
      Named("W2", LevelType::WordBuilding, 10), Named("G9", LevelType::GeneralKnowledge, 11),
      Named("Q4", LevelType::Riddle, 12),
  });
  CapturedLog log;
  // By difficulty the rounds are Q1 P1 G9 R1, then Q2 Level_33 R2, then Q3 P3 R3: ten levels, with
  // general knowledge used up after the first round. W1 goes in at 6, before R2; the next place
  // would be 6 + 10 = 16, past the 11 levels there are. Level_33, by then at 5, swaps with Q1.
  catalogue.SortLevelsByScore(log);
  // Rounds of riddle, proverb, general knowledge and related words (Q4 is past the last round
  // and left out); word search from index 6 on, every (10 + 10) / 2 places, so W2 finds no room;
  // then Level_33 swaps places with the first level.
  EXPECT_EQ(Names(catalogue.levels), (std::vector<std::string>{"Level_33", "P1", "G9", "R1", "Q2", "Q1", "W1", "R2",
                                                               "Q3", "P3", "R3"}));
  // Word building shares the word search list. The lists by kind keep what found no place on the
  // map: W2 here, Q4 below.
  EXPECT_EQ(Names(catalogue.wordSearchLevels), (std::vector<std::string>{"W1", "W2"}));
  EXPECT_EQ(Names(catalogue.riddleLevels), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4"}));
  const std::string text = log.Text();
  EXPECT_NE(text.find("wordsearch levels: 2\n"), std::string::npos);
  EXPECT_NE(text.find("wordsearch levels inserted: 1\n"), std::string::npos);
  EXPECT_NE(text.find("\nind: 0 Name is: Level_33   Diff is: 5   Level Type: Proverb IsGold: false\n"),
            std::string::npos);
}

TEST(LevelCatalogue, PrintsTheCatalogue) {
  LevelCatalogue catalogue;
  Level gold = Named("Level_2", LevelType::Riddle, 1.5f);
  gold.isGoldLevel = true;
  gold.levelImage = "pictures/a.png";
  catalogue.AddBundleLevels({Named("Level_1"), gold});
  CapturedLog log;
  catalogue.PrintLevels(log);
  catalogue.PrintLevelsTypes(log);
  catalogue.PrintLevelsInfo(log);
  // Each print call makes a single entry. `ind` counts from 0 and level_num from 1, and ImgName
  // shows up just for the level with a picture.
  EXPECT_EQ(log.entries[0].text,
            "\nind: 0 Name is: Level_1   Diff is: 0   Level Type: RelatedWords IsGold: false"
            "\nind: 1 ImgName: pictures/a.png Name is: Level_2   Diff is: 1.5   Level Type: Riddle IsGold: true");
  EXPECT_EQ(log.entries[1].text,
            " \n level_num: 1, level_name: Level_1, type: RelatedWords \n level_num: 2, level_name: Level_2, type: Riddle");
  EXPECT_EQ(log.entries[2].text, " \n level: Level_1, type: RelatedWords \n level: Level_2, type: Riddle");
}

TEST(LevelRewards, CoinsForAWordAndForALevel) {
  struct Case {
    bool isEndLevel;
    int inRow, level;
    float coins;
  };
  // In these cases a word pays 3 with nothing in a row and 4 from one on, however long the run. At
  // the end of level 100, 3 in a row pay 8 and 7 pay 12; a count below zero still pays 1.
  const Case cases[] = {
      {false, 0, 1, 3},  {false, 1, 1, 4},   {false, 5, 40, 4}, {false, 9, 1, 4},
      {true, 1, 1, 3},   {true, 3, 100, 8},  {true, 7, 100, 12}, {true, -2, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelRewards::GetCoinsReward(c.isEndLevel, c.inRow, c.level), c.coins)
        << c.isEndLevel << " " << c.inRow << " " << c.level;
  }
}

TEST(LevelCatalogue, TotalCoinsCountEveryWordPastTheTutorial) {
  LevelCatalogue catalogue;
  std::vector<Level> levels;
  for (int i = 1; i <= 8; ++i) levels.push_back(Named("Level_" + std::to_string(i), LevelType::Riddle, 0, 3));
  catalogue.AddBundleLevels(std::move(levels));
  // Level_8 lies past this limit and adds nothing. The two levels that count pay 4 + 4 + 7 = 15
  // each, 30 together.
  catalogue.calculateTotalCoinsUntilLevel = 7;
  CapturedLog log;
  // Levels 1 to 5 are the tutorial; levels 6 and 7 pay 4 + 4 for two words and 1 + 2 * 3 at the end.
  EXPECT_EQ(catalogue.CalculateTotalCoins(log), 30);
  EXPECT_EQ(log.Text(), "coins: 30\n");
}

}  // namespace
}  // namespace lex
