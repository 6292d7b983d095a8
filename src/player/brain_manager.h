// BrainManager: the experience curve of brain levels and the coin gift of each level, built on
// Prices::MIN_BRAIN_EXP and Prices::MIN_BRAIN_GIFT (both remotely tunable).
#pragma once

namespace lex {

class BrainManager {
 public:
  BrainManager() = delete;

  // Experience needed within `level`: 0 for level 0 or below.
  static int GetLevelSpecificEXP(int level);
  // Experience needed to complete levels 1 to `level`.
  static int GetLevelTotalEXP(int level);
  // Coins given for reaching `level` (levels below 1 count as 1).
  static int GetBrainGiftByLevel(int level);
};

}  // namespace lex
