/*
 * Computes the coins for a right word or a won level from the streak, the level and the price
 * constants.
 */
#include "puzzle/level_rewards.h"

#include <algorithm>
#include <cmath>

#include "player/prices.h"

namespace lex {

float LevelRewards::GetCoinsReward(bool isEndLevel, int inRow, int level) {
  // A negative streak counts as 0, and a streak of 8 as 5.
  const float streak = static_cast<float>(std::clamp(inRow, 0, 5));
  const float coins = isEndLevel ? std::ceil(Prices::LEVEL_MULTIPLIER * static_cast<float>(level)) + Prices::WORD_COINS * streak
                                 : 1.0f + Prices::CORRECT_ROW_MULTIPLIER * streak + Prices::WORD_COINS;
  return std::ceil(coins);
}

}  // namespace lex
