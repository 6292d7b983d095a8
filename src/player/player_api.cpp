/*
 * Changes the current player's coins, levels and daily time, saves the record on the device and in
 * the cloud, and writes and reads the leaderboards. The setters change CommonData::dbUser in place
 * and then save, mostly through SaveUser, which starts the step SaveUserIE: device first, then
 * cloud. After an offline spell that step compares the device copy with the cloud copy and keeps
 * one of them. Leaderboard entries are built from the same record but written by their own call,
 * not by SaveUser. lastValLeaderboard carries the place reached from one leaderboard page to the
 * next.
 */
#include "player/player_api.h"

#include <cstdint>
#include <limits>

#include "player/common_data.h"
#include "player/auth_api.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/game_step.h"
#include "backend/user_leaderboard.h"
#include "engine/log.h"
#include "platform/connectivity.h"
#include "player/db_user.h"
#include "player/not_built_yet.h"
#include "player/prefs_manager.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "player/notifications_utils.h"
#include "ui/save_notice.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

const char* kLog = "player";

// `value` + 1 when it stays a valid index.
std::optional<int> NextIndex(std::int32_t value) {
  // Adding 1 to the largest value would overflow a signed integer, which is undefined in C++.
  if (value == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return value + 1;
}

}  // namespace

// --- persistence

void PlayerAPI::SaveUser() {
  if (!CommonData::dbUser) return;
  StartGameStep(SaveUserIE());
}

engine::Step PlayerAPI::SaveUserIE() {
  // This shared pointer keeps the record alive across the wait below, even if another record
  // becomes current meanwhile.
  std::shared_ptr<DBUser> currUser = CommonData::dbUser;
  if (!currUser) co_return;
  // The device copy is written before any cloud work, so the progress is stored there whatever the
  // cloud answers.
  SaveUserLocaly();
  std::shared_ptr<SettingsPrefs> settings = CommonData::settingsPrefs;
  // Without settings there is no offline mark to read, so the record goes straight to the cloud.
  if (!settings || !settings->WasOffline()) {
    UpdateUserRemotly(*currUser);
    co_return;
  }
  // Cleared before the lookup so that the SaveUser at the end of this step takes the direct path
  // above instead of reconciling again.
  settings->SetWasOffline(false);
  engine::Task<std::optional<DBUser>> lookup = AuthAPI::GetUserByDeviceId(CommonData::deviceId);
  std::optional<DBUser> cloudUser = co_await lookup;
  if (lookup.IsFaulted()) {
    // The cloud copy could not be read: writing the device copy now might overwrite further
    // progress, so the next save reconciles again.
    engine::LogWarning(kLog, "the cloud copy could not be read; reconciling at the next save");
    settings->SetWasOffline(true);
    co_return;
  }
  // The device copy wins when the cloud has none, or when its level is equal or higher: device 12
  // against cloud 10 is uploaded, device 12 against cloud 15 is replaced. A cloud record with
  // UpdateUser set wins at any level.
  if (!cloudUser || (!cloudUser->UpdateUser() && currUser->CurrentLevel() >= cloudUser->CurrentLevel())) {
    UpdateUserRemotly(*currUser);
    co_return;
  }
  // The flag asks for one takeover. Cleared here, it is also cleared in the cloud by the save
  // below, so the next reconciliation compares levels again.
  if (cloudUser->UpdateUser()) cloudUser->SetUpdateUser(false);
  CommonData::SetDBUser(std::make_shared<DBUser>(std::move(*cloudUser)));
  SaveUser();
}

engine::Task<bool> PlayerAPI::UpdateUserRemotly(const DBUser& currUser) {
  std::optional<DatabaseReference> users = DBPaths::GetPath(DBPaths::Paths::Users);
  // The user id is the key the record is written under, so a record without one cannot be
  // uploaded.
  if (!users || currUser.UserId().empty()) {
    engine::LogWarning(kLog, "the player record has no place in the cloud yet");
    return engine::Task<bool>::FromResult(false);
  }
  engine::Task<bool> write = DatabaseManager::SetData(*users, currUser, currUser.UserId());
  // The player hears, calmly, while progress stays on the device only.
  write.ContinueWith([](const engine::Task<bool>& done) {
    SaveNotice::Report(SaveNotice::Store::Cloud, !done.IsFaulted() && done.Result());
  });
  return write;
}

void PlayerAPI::SaveUserLocaly() { PrefsManager::SaveObject(USER, CommonData::dbUser); }

std::shared_ptr<DBUser> PlayerAPI::GetUserLocaly() {
  std::optional<DBUser> stored = PrefsManager::GetObject<DBUser>(USER);
  // DeviceId() answers the empty text when the record has none, so an empty device id must be
  // refused first or the two would match. The device id has to be set before this call.
  if (!stored || CommonData::deviceId.empty() || stored->DeviceId() != CommonData::deviceId) return nullptr;
  auto user = std::make_shared<DBUser>(std::move(*stored));
  CommonData::SetDBUser(user);
  return user;
}

void PlayerAPI::RemoveUserLocaly() { PrefsManager::RemoveAll(); }

// --- coins

void PlayerAPI::SetCoins(float coins, bool saveOnline) {
  // Written as !(coins >= 0) so that NaN is refused as well as negative amounts; `coins < 0` would
  // let NaN through.
  if (!CommonData::dbUser || !(coins >= 0)) return;
  CommonData::dbUser->SetCoins(coins);
  if (saveOnline)
    SaveUser();
  else
    SaveUserLocaly();
  // Raised after the record is changed, so a listener that reads the player's coins sees the new
  // amount.
  coinsChanged.Invoke(coins);
}

// Repeats the current amount, which saves it online and raises coinsChanged again.
void PlayerAPI::SetCoins() {
  if (CommonData::dbUser) SetCoins(CommonData::dbUser->Coins(), true);
}

bool PlayerAPI::AddCoins(float coinsToAdd, bool withAnimation, bool saveOnline) {
  if (!CommonData::dbUser) return false;
  const float total = CommonData::dbUser->Coins() + coinsToAdd;
  // Spending is a negative amount: with 50 coins, -50 leaves 0 and succeeds, while -80 would give
  // -30, so it returns false and changes nothing.
  if (!(total >= 0)) return false;
  SetCoins(total, saveOnline);
  if (coinsToAdd > 0 && withAnimation) coinsGained.Invoke(coinsToAdd);
  return true;
}

// --- progress

void PlayerAPI::SetLevel(int level) {
  if (!CommonData::dbUser || level < 0) return;
  CommonData::dbUser->SetCurrentLevel(level);
  SaveUser();
}

void PlayerAPI::SetLevel() {
  if (CommonData::dbUser) SetLevel(CommonData::dbUser->CurrentLevel());
}

void PlayerAPI::NextLevel() {
  if (!CommonData::dbUser) return;
  if (std::optional<int> next = NextIndex(CommonData::dbUser->CurrentLevel()); next && *next >= 0) SetLevel(*next);
}

void PlayerAPI::NextDailyLevel() {
  if (!CommonData::dbUser) return;
  // The number is written to the record directly here, so the range check cannot be left to a
  // setter.
  if (std::optional<int> next = NextIndex(CommonData::dbUser->DailyLevelNum()); next && *next >= 0) {
    CommonData::dbUser->SetDailyLevelNum(*next);
    SaveUser();
  }
}

void PlayerAPI::SetDailyLevel(int level) {
  if (!CommonData::dbUser || level < 0) return;
  CommonData::dbUser->SetDailyLevelNum(level);
  SaveUser();
}

void PlayerAPI::NextVIPLevel() {
  if (!CommonData::dbUser) return;
  // No check for negative values is needed here, because SetVIPLevel refuses them.
  if (std::optional<int> next = NextIndex(CommonData::dbUser->VIPLevelNum())) SetVIPLevel(*next);
}

void PlayerAPI::SetVIPLevel(int level) {
  if (!CommonData::dbUser || level < 0) return;
  CommonData::dbUser->SetVIPLevelNum(level);
  SaveUser();
}

// --- daily level

void PlayerAPI::UpdateDailyTime() {
  if (!CommonData::dbUser) return;
  TimeHandler::GetTime([](double time) {
    const bool arrived = time > 1000;
    // The player is checked again because the time may arrive after the record has been dropped.
    if (arrived && CommonData::dbUser) {
      CommonData::dbUser->SetDailyLevelTime(time);
      SaveUser();
    }
    LogNotBuiltYet("DailyLevelController.SetDailyInterval");
    // Missing settings count as notifications allowed.
    if (!arrived || (CommonData::settingsPrefs && CommonData::settingsPrefs->DontShowNotifications())) return;
    platform::NotificationContent content = NotificationsUtils::PrepareNotificationContent(
        TextUtils::GetLocalText("DAILY_NOTIFICATION_TITLE"), TextUtils::GetLocalText("DAILY_NOTIFICATION_DESC"),
        "notifications.words.dailycategory");
    NotificationsUtils::ScheduleLocalNotification(content, platform::NotificationRepeat::None, std::nullopt,
                                                  std::chrono::hours(24));
  });
}

// With no player or no connection this returns without calling the callback, so a caller must not
// depend on an answer.
void PlayerAPI::IsDailyAvailable(std::function<void(bool, std::optional<TimeSpan>)> callback) {
  if (!CommonData::dbUser || !platform::Connectivity::Get().IsConnected()) return;
  const double lastDaily = CommonData::dbUser->DailyLevelTime();
  // Zero or less means no daily level time is recorded, so the level is available and there is no
  // span to report.
  if (lastDaily <= 0) {
    callback(true, std::nullopt);
    return;
  }
  if (!TimeHandler::instance) {
    callback(false, std::nullopt);
    return;
  }
  TimeHandler::instance->TimePassed(TimeHandler::GetDateFromUTC(lastDaily),
                                    [callback = std::move(callback)](std::optional<TimeSpan> span) {
                                      if (!span) {
                                        callback(false, std::nullopt);
                                        return;
                                      }
                                      const double hours = *span / std::chrono::hours(1);
                                      // The span is passed along with a refusal too, so the caller
                                      // can tell how much time has gone by.
                                      callback(hours != -1 && hours >= Prices::HOURS_TO_WAIT_DAILY, span);
                                    });
}

// --- leaderboards

double PlayerAPI::GetCombinedValue(float coins, int level) {
  // The level is the whole part and coins the fraction: level 12 with 25000 coins gives 12.25.
  // Coins only order players within a level while they stay below 100000, where they add a full
  // level. The float sum widens to double without loss.
  const float combined = coins / 100000.0f + static_cast<float>(level);
  return static_cast<double>(combined);
}

engine::Task<bool> PlayerAPI::SaveUserLeaderboardRemotly(bool isVIP) {
  const std::shared_ptr<DBUser> user = CommonData::dbUser;
  std::optional<DatabaseReference> board =
      DBPaths::GetPath(isVIP ? DBPaths::Paths::VIPUserLeaderboard : DBPaths::Paths::UserLeaderboard);
  if (!user || !board || user->UserId().empty()) return engine::Task<bool>::FromResult(false);
  UserLeaderboard entry;
  entry.username = user->Username();
  // The level follows the chosen board, while isVIP below follows the player's own right, so the
  // two can differ.
  entry.level = isVIP ? user->VIPLevelNum() : user->CurrentLevel();
  entry.coins = user->Coins();
  entry.combinedLevelCoins = GetCombinedValue(user->Coins(), entry.level);
  if (!user->PhotoUrl().empty()) entry.photoURL = user->PhotoUrl();
  entry.isVIP = user->IsVIP();
  return DatabaseManager::SetData(*board, entry, user->UserId());
}

// Moves the position on when a page ends where the last one did: 12.25 after 12.25 gives 11.25,
// while 11.5 after 12.25 stays 11.5. A last position of 0 is left alone.
float NextPagingPosition(float pagePosition, float lastPosition) {
  if (pagePosition == lastPosition && lastPosition != 0) return lastPosition - 1;
  return pagePosition;
}

engine::Task<std::optional<std::vector<UserLeaderboard>>> PlayerAPI::GetLeaderboard(bool isFirstTime,
                                                                                    const std::string& type) {
  const bool vip = type.find("VIP") != std::string::npos;
  std::optional<DatabaseReference> board =
      DBPaths::GetPath(vip ? DBPaths::Paths::VIPUserLeaderboard : DBPaths::Paths::UserLeaderboard);
  using Page = std::optional<std::vector<UserLeaderboard>>;
  if (!board) return engine::Task<Page>::FromResult(std::nullopt);
  engine::TaskSource<Page> result;
  DatabaseManager::GetEndless<UserLeaderboard>(lastValLeaderboard, isFirstTime, *board, "CombinedLevelCoins", 5)
      .ContinueWith([result](const engine::Task<EndLessObj<UserLeaderboard>>& read) mutable {
        EndLessObj<UserLeaderboard> page = read.Result();
        lastValLeaderboard = NextPagingPosition(page.lastSavedVal, lastValLeaderboard);
        // An empty page is answered as no value, the same as a missing list, so callers have one
        // case to test.
        if (page.list && page.list->empty()) page.list.reset();
        // Entries are stored under the user id, so each key supplies the id of the entry at the
        // same index. The loop stops at the shorter of the two lists.
        for (size_t i = 0; page.list && i < page.list->size() && i < page.keys.size(); ++i)
          (*page.list)[i].userId = page.keys[i];
        result.SetResult(std::move(page.list));
      });
  return result.GetTask();
}

}  // namespace lex
