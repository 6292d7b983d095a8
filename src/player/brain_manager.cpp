/*
 * Computes level lengths and gifts as straight lines over a tunable base.
 */
#include "player/brain_manager.h"

#include <algorithm>

#include "player/prices.h"

namespace lex {

namespace {
// (1 + level × step) × base, each step rounded to single precision, truncated toward zero.
int CurvePoint(int level, float step, int base) {
  const float scaled = static_cast<float>(level) * step;
  const float factor = 1.0f + scaled;
  const float value = factor * static_cast<float>(base);
  return static_cast<int>(value);
}
}  // namespace

// With a base of 100, level 1 needs 110 and level 2 needs 120.
int BrainManager::GetLevelSpecificEXP(int level) {
  if (level <= 0) return 0;
  return CurvePoint(level, 0.1f, Prices::MIN_BRAIN_EXP);
}

// Sums the truncated lengths, as BrainData::GetLevel does, so both agree on where a level starts.
// Level 0 gives 0.
int BrainManager::GetLevelTotalEXP(int level) {
  int total = 0;
  for (int l = 1; l <= level; ++l) total += GetLevelSpecificEXP(l);
  return total;
}

int BrainManager::GetBrainGiftByLevel(int level) {
  return CurvePoint(std::max(level, 1), 0.35f, Prices::MIN_BRAIN_GIFT);
}

}  // namespace lex
