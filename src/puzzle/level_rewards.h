#pragma once
// The coin rewards of the board: what a right word and a won level pay.
namespace lex {

class LevelRewards {
 public:
  // Coins for a right word (`isEndLevel` false, `inRow` the streak of right answers) or for a won
  // level (`isEndLevel` true), for a player at one-based level `level`, rounded up. The streak
  // counts up to 5. Whether a level pays at all (replays and tutorial levels pay nothing) is the
  // caller's rule.
  static float GetCoinsReward(bool isEndLevel, int inRow, int level);
};

}  // namespace lex
