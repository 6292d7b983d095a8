/*
 * Works out the player's level and the progress within it from the summed points, using
 * BrainManager's curve.
 */
#include "player/brain_data.h"

#include <algorithm>
#include <cmath>

#include "player/brain_manager.h"
#include "backend/json_form_impl.h"

namespace lex {

float BrainData::GetTotalUserPoints() const { return userMemoryPoints + userLangPoints + userProblemPoints; }

// Adds up level lengths until they reach the points. With lengths 110 and 120, 110 points give
// level 1 and 111 give level 2.
int BrainData::GetLevel() const {
  const float earned = GetTotalUserPoints();
  if (earned <= 0) return 1;
  int level = 1;
  int total = BrainManager::GetLevelSpecificEXP(1);
  // A curve that does not grow (a tuned base of 0 or below) would never reach the points.
  while (total < earned && BrainManager::GetLevelSpecificEXP(level + 1) > 0) {
    ++level;
    total += BrainManager::GetLevelSpecificEXP(level);
  }
  return level;
}

// The level comes from the real total even when customUserPoints is given; an older total below
// that level's start is clamped to 0.
float BrainData::GetUserLevelSpecificPoints(float customUserPoints) const {
  const int level = GetLevel();
  const float points = customUserPoints >= 0 ? customUserPoints : GetTotalUserPoints();
  const float inLevel = points - static_cast<float>(BrainManager::GetLevelTotalEXP(level - 1));
  return std::nearbyint(std::max(0.0f, inLevel));
}

int BrainData::GetCurrLevelSpecificEXP() const { return BrainManager::GetLevelSpecificEXP(GetLevel()); }

}  // namespace lex

LEX_JSON_FORM(lex::BrainData);
