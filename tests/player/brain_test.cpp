/*
 * Pins the curve that turns earned points into levels and gifts: the default numbers first, then
 * the split of a total into a level and the points within it, then the effect of changed base
 * prices. Earned builds the BrainData under test, and ScopedValue puts the process-wide prices
 * back when a test ends.
 */
#include <gtest/gtest.h>

#include "player/brain_data.h"
#include "player/brain_manager.h"
#include "player/cloud_fixture.h"
#include "player/prices.h"

namespace lex {
namespace {

using testing_support::ScopedValue;

BrainData Earned(float memory, float lang = 0, float problem = 0) {
  return BrainData(0, 0, 0, memory, lang, problem, 1);
}

TEST(BrainCurve, DefaultCurveMatchesTheTable) {
  struct Row {
    int level, specific, total, gift;
  };
  const Row rows[] = {{1, 77, 77, 20},   {2, 84, 161, 25},  {3, 91, 252, 30},  {4, 98, 350, 36},  {5, 105, 455, 41},
                      {6, 112, 567, 46}, {7, 119, 686, 51}, {8, 126, 812, 57}, {9, 133, 945, 62}, {10, 140, 1085, 67}};
  for (const Row& row : rows) {
    EXPECT_EQ(BrainManager::GetLevelSpecificEXP(row.level), row.specific) << row.level;
    EXPECT_EQ(BrainManager::GetLevelTotalEXP(row.level), row.total) << row.level;
    EXPECT_EQ(BrainManager::GetBrainGiftByLevel(row.level), row.gift) << row.level;
  }
  EXPECT_EQ(BrainManager::GetLevelSpecificEXP(0), 0);
  EXPECT_EQ(BrainManager::GetLevelTotalEXP(0), 0);
  EXPECT_EQ(BrainManager::GetBrainGiftByLevel(0), BrainManager::GetBrainGiftByLevel(1));
}

TEST(BrainCurve, LevelAndPointsWithinTheLevel) {
  struct Case {
    float earned;
    int level;
    float inLevel;
  };
  // The level is taken from the unrounded sum of the three parts, and a level's total still
  // belongs to that level: 161 is level 2, 161.5 is level 3. Points past 161 round half to even,
  // so 0.5 gives 0 while 1.5 and 2.5 both give 2.
  const Case cases[] = {{0, 1, 0},      {77, 1, 77},    {78, 2, 1},     {161, 2, 84},
                        {161.5f, 3, 0}, {162.5f, 3, 2}, {163.5f, 3, 2}, {1085, 10, 140}};
  for (const Case& c : cases) {
    BrainData data = Earned(c.earned / 2, c.earned / 4, c.earned / 4);
    EXPECT_EQ(data.GetLevel(), c.level) << c.earned;
    EXPECT_EQ(data.GetUserLevelSpecificPoints(), c.inLevel) << c.earned;
  }
  // An older total is measured against the current level.
  EXPECT_EQ(Earned(170).GetUserLevelSpecificPoints(165), 4);
  // Level 3 starts after 161 points, so an older total of 100 would give -61 and is held at 0.
  EXPECT_EQ(Earned(170).GetUserLevelSpecificPoints(100), 0);
  EXPECT_EQ(Earned(170).GetCurrLevelSpecificEXP(), 91);
}

TEST(BrainCurve, FollowsTheTunedBaseValues) {
  ScopedValue exp(Prices::MIN_BRAIN_EXP, 100);
  ScopedValue gift(Prices::MIN_BRAIN_GIFT, 20);
  EXPECT_EQ(BrainManager::GetLevelSpecificEXP(1), 110);
  EXPECT_EQ(Earned(110).GetLevel(), 1);
  EXPECT_EQ(BrainManager::GetBrainGiftByLevel(2), 34);
}

TEST(BrainCurve, ACurveThatDoesNotGrowStaysAtLevelOne) {
  ScopedValue exp(Prices::MIN_BRAIN_EXP, 0);
  // On the default curve 500 points are level 6, between 455 and 567.
  EXPECT_EQ(Earned(500).GetLevel(), 1);
}

}  // namespace
}  // namespace lex
