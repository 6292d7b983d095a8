// LevelAPI: the player's completion times per level and the level leaderboards. Boards read
// or updated in this process are cached, so the level dialog shows the player's new time at
// once without reading the cloud again.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "backend/level_user.h"
#include "engine/task.h"

namespace lex {

class LevelAPI {
 public:
  LevelAPI() = delete;

  // Level number -> the board fetched or updated in this process.
  static inline std::map<int, std::vector<LevelUser>> levelLeaderboardLocal;
  // The paging position of level board reads (shared by all levels).
  static inline float lastValLeaderboard = -1;

  // Records the player's time for a first play of a regular level. Answers whether the entry
  // was written to the cloud.
  static engine::Task<bool> SaveLevelTimeRemotly(int levelNum, float completeTime);
  // The cached board of the level, else one page of `count` entries with the smallest `sortBy`
  // values (the fastest times), ascending; a later page continues above the last one.
  static engine::Task<std::optional<std::vector<LevelUser>>> GetLeaderboard(bool isFirstTime, const std::string& sortBy,
                                                                            int level, int count = 5);
  // The last entry of the level's cached board; nothing when it is not cached or empty.
  static std::optional<LevelUser> GetLastUserLevelValue(int levelNum);

  // Puts the player's new time into the level's cached board (kept to the best three, one
  // entry per player); false when the time is slower than every shown entry of a full board,
  // and then nothing is to be written at all.
  static bool UpdateCachedBoard(int levelNum, const LevelUser& entry);
};

}  // namespace lex
