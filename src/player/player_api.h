// PlayerAPI: the only writer of the current player record's coins and progress. Every change
// is made on CommonData::dbUser and saved, on the device first and then in the cloud; the
// cloud save reconciles with the cloud copy after a run without connectivity. It also answers
// whether the daily level is open and publishes and pages the coin-and-level leaderboards.
//
// Operations that change the record do nothing without a current record. Invalid amounts
// (negative results, negative level indices, coins that are not a number) change nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/task.h"
#include "player/time_handler.h"

namespace lex {

class DBUser;
class UserLeaderboard;

class PlayerAPI {
 public:
  PlayerAPI() = delete;

  static constexpr const char* USER = "User";
  // The paging position of the coin-and-level board being browsed (both boards share it).
  static inline float lastValLeaderboard = -1;

  // News for the display: the balance after every change of coins, and coins gained that
  // should fly to the counter.
  static inline engine::Event<float> coinsChanged;
  static inline engine::Event<float> coinsGained;
  // A daily level was started: the daily button counts down again.
  static inline engine::Event<> dailyTimeUpdated;

  // --- persistence
  // Saves the current record on the device, then in the cloud (reconciling first after an
  // offline run). Returns at once; the cloud part finishes later.
  static void SaveUser();
  // Writes `currUser` as the whole node "Users" / its userId.
  static engine::Task<bool> UpdateUserRemotly(const DBUser& currUser);
  static void SaveUserLocaly();
  // The stored record when it belongs to this device, made current; nothing otherwise.
  static std::shared_ptr<DBUser> GetUserLocaly();
  // Deletes every key of the device store (the settings and other local records go too).
  static void RemoveUserLocaly();

  // --- coins
  static void SetCoins(float coins, bool saveOnline = true);
  // Re-saves the current balance and refreshes its display.
  static void SetCoins();
  // False (and nothing changes) without a record or when the balance would drop below 0.
  static bool AddCoins(float coinsToAdd, bool withAnimation = true, bool saveOnline = true);

  // --- progress
  static void SetLevel(int level);
  static void SetLevel();
  static void NextLevel();
  static void NextDailyLevel();
  static void SetDailyLevel(int level);
  static void NextVIPLevel();
  static void SetVIPLevel(int level);

  // --- daily level
  // Records the server time now as the start of a daily level and sets the daily reminder.
  static void UpdateDailyTime();
  // Answers later whether the daily level is open, with the time since the last one; never
  // answers without a record or offline.
  static void IsDailyAvailable(std::function<void(bool, std::optional<TimeSpan>)> callback);

  // --- leaderboards
  // coins / 100000 + level in single precision: level first, then coins.
  static double GetCombinedValue(float coins, int level);
  static engine::Task<bool> SaveUserLeaderboardRemotly(bool isVIP);
  // One page of 5 entries, ascending; `type` containing "VIP" reads the VIP board.
  static engine::Task<std::optional<std::vector<UserLeaderboard>>> GetLeaderboard(bool isFirstTime,
                                                                                  const std::string& type);

 private:
  static engine::Step SaveUserIE();
};

// The next paging position after a page ended at `pagePosition`: a page that did not move it
// steps one below, so that ties cannot pin the reader on one value.
float NextPagingPosition(float pagePosition, float lastPosition);

}  // namespace lex
