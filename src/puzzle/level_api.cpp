/*
 * Keeps finishing times in two places, a per-level board in memory and the database, and answers
 * board reads from memory first. A save passes through the cached board before anything else, and
 * a time refused there ends the save before the clock or the database is asked. The database write
 * then waits for two callbacks in turn, the current time and the write's result, and one task
 * source carries the outcome to the caller. Reads from the database fill the same cache and
 * advance one paging position that the levels share.
 */
#include "puzzle/level_api.h"

#include <algorithm>
#include <string>

#include "player/common_data.h"
#include "puzzle/letter_controller.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/time_handler.h"

namespace lex {

bool LevelAPI::UpdateCachedBoard(int levelNum, const LevelUser& entry) {
  auto cached = levelLeaderboardLocal.find(levelNum);
  if (cached == levelLeaderboardLocal.end() || cached->second.empty()) return true;
  std::vector<LevelUser> board = cached->second;
  // A tie passes this test: with 10, 12 and 15 cached, a time of 15 goes on and 16 is refused.
  if (board.size() >= 3 && board.back().completeTime < entry.completeTime) return false;
  board.push_back(entry);
  std::stable_sort(board.begin(), board.end(),
                   [](const LevelUser& a, const LevelUser& b) { return a.completeTime < b.completeTime; });
  const long mine =
      std::count_if(board.begin(), board.end(), [&](const LevelUser& e) { return e.username == entry.username; });
  if (mine >= 2) {
    auto slower =
        std::find_if(board.rbegin(), board.rend(), [&](const LevelUser& e) { return e.username == entry.username; });
    // The board is sorted, so the search from the back meets the player's slower entry first. The
    // `base()` of a reverse iterator lies one past its element, so stepping on by one first makes
    // the erase hit that element and not its neighbour.
    board.erase(std::next(slower).base());
  } else if (board.size() > 3) {
    board.pop_back();
  }
  cached->second = std::move(board);
  return true;
}

engine::Task<bool> LevelAPI::SaveLevelTimeRemotly(int levelNum, float completeTime) {
  const std::shared_ptr<DBUser> user = CommonData::dbUser;
  // A level won with the help of a clue, or with no player, records nothing.
  if (!user || (LetterController::instance && LetterController::instance->usedClues))
    return engine::Task<bool>::FromResult(false);
  LevelUser entry;
  entry.username = user->Username();
  entry.completeTime = completeTime;
  entry.userId = user->UserId();
  if (!user->PhotoUrl().empty()) entry.photoURL = user->PhotoUrl();
  if (!UpdateCachedBoard(levelNum, entry)) return engine::Task<bool>::FromResult(false);

  engine::TaskSource<bool> result;
  // The callback stamps its own copy of `entry`; the copy already placed in the cached board does
  // not receive this `createdAt`.
  TimeHandler::GetTime([result, entry, user, levelNum](double time) mutable {
    std::optional<DatabaseReference> boards = DBPaths::GetPath(DBPaths::Paths::LevelLeaderboard);
    if (time <= 0 || !boards || user->UserId().empty()) {
      result.SetResult(false);
      return;
    }
    entry.createdAt = time;
    // The user id is the key below the level number, so a player holds one record per level.
    DatabaseManager::SetData(*boards, entry, std::to_string(levelNum) + "/" + user->UserId())
        .ContinueWith([result](const engine::Task<bool>& write) mutable { result.SetResult(write.Result()); });
  });
  return result.GetTask();
}

engine::Task<std::optional<std::vector<LevelUser>>> LevelAPI::GetLeaderboard(bool isFirstTime,
                                                                             const std::string& sortBy, int level,
                                                                             int count) {
  using Board = std::optional<std::vector<LevelUser>>;
  auto cached = levelLeaderboardLocal.find(level);
  if (cached != levelLeaderboardLocal.end() && !cached->second.empty())
    return engine::Task<Board>::FromResult(cached->second);
  std::optional<DatabaseReference> boards = DBPaths::GetPath(DBPaths::Paths::LevelLeaderboard);
  if (!boards) return engine::Task<Board>::FromResult(std::nullopt);
  engine::TaskSource<Board> result;
  // Smaller times are better: the board is read from the fastest up.
  DatabaseManager::GetEndlessFromLowest<LevelUser>(lastValLeaderboard, isFirstTime,
                                                   boards->Child(std::to_string(level)), sortBy, count)
      .ContinueWith([result, level](const engine::Task<EndLessObj<LevelUser>>& read) mutable {
        EndLessObj<LevelUser> page = read.Result();
        // The user ids arrive as keys parallel to the entries, and the loop stops at the shorter
        // of the two lists.
        for (size_t i = 0; page.list && i < page.list->size() && i < page.keys.size(); ++i)
          (*page.list)[i].userId = page.keys[i];
        // A page that ends on the same nonzero value as the one before pushes the position on by
        // 1, for instance from 42 to 43, so that paging does not stay on that value.
        const bool stuck = page.lastSavedVal == lastValLeaderboard && lastValLeaderboard != 0;
        lastValLeaderboard = stuck ? lastValLeaderboard + 1 : page.lastSavedVal;
        if (!levelLeaderboardLocal.count(level))
          levelLeaderboardLocal[level] = page.list.value_or(std::vector<LevelUser>());
        // The list is moved out last, because the cache above still had to copy it.
        result.SetResult(std::move(page.list));
      });
  return result.GetTask();
}

std::optional<LevelUser> LevelAPI::GetLastUserLevelValue(int levelNum) {
  auto cached = levelLeaderboardLocal.find(levelNum);
  if (cached == levelLeaderboardLocal.end() || cached->second.empty()) return std::nullopt;
  return cached->second.back();
}

}  // namespace lex
