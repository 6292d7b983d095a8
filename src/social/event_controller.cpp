/*
 * Turns things the player does into events for one analytics sink and two attribution sinks. Small
 * helpers read the player's state from CommonData at the moment of the event and supply a fallback
 * where a record is absent; the public methods check their gate, assemble those parameters and
 * hand them to the sinks. The only state kept between calls is the level's start time, which
 * LogLevelStart writes and LogLevelComplete reads, so the start has to be reported first.
 * Registration, tutorial, device token and the attribution half of a level's completion do not
 * wait for the hosted services to be connected.
 */
#include "social/event_controller.h"

#include <charconv>
#include <vector>

#include "engine/runtime.h"
#include "platform/analytics.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/settings_prefs.h"

namespace lex {

namespace {

using platform::AnalyticsParameter;
using Parameters = std::vector<AnalyticsParameter>;

platform::AnalyticsSinks& Sinks() { return platform::Analytics::Get(); }

// Read anew for each event, so events start to pass as soon as the flag turns true.
bool Connected() { return CommonData::backendConnected; }

// The current level, one-based (1 before sign-in).
long long LevelNum() { return CommonData::dbUser ? CommonData::dbUser->CurrentLevel() + 1LL : 1; }

// A map level played for the first time: a regular level (neither daily nor VIP) that is not
// a replay of a level already won.
bool IsFirstPlayOfRegularLevel() {
  // An unset hook and a hook that answers nothing both lead to the fallback below. The hook is
  // tested first because calling an empty std::function throws.
  if (std::optional<bool> onBoard = EventController::boardFirstPlay ? EventController::boardFirstPlay() : std::nullopt)
    return *onBoard;
  // Without a board (events sent from elsewhere) only the replay can be told.
  return !(CommonData::dbUser && CommonData::currLevelPlaying != CommonData::dbUser->CurrentLevel());
}

// Answers 0 when no runtime is up; LogLevelComplete takes a start time of 0 to mean that no start
// was recorded.
float Now() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? static_cast<float>(runtime->RealtimeSinceStartup()) : 0.0f;
}

// std::to_chars writes the shortest text that reads back as the same float, with a point in every
// locale: 27.5f gives "27.5". It adds no terminating zero, so the string is built from the two
// ends.
std::string Decimal(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Points into the settings record, or is null while there is none. Callers test it and use it
// within the same call.
const UserFortuneData* Fortune() {
  return CommonData::settingsPrefs ? &CommonData::settingsPrefs->GetUserFortuneData() : nullptr;
}

AnalyticsParameter LevelNumParam() { return {"level_num", LevelNum()}; }
// Coins go out as a double while levels and counts go out as long long; the casts fix the kind of
// number each parameter carries.
AnalyticsParameter UserCoins() {
  return {"user_coins", CommonData::dbUser ? static_cast<double>(CommonData::dbUser->Coins()) : 0.0};
}
AnalyticsParameter UserIdParam() {
  return {"user_id", CommonData::dbUser ? CommonData::dbUser->UserId() : std::string()};
}
std::string UserId() { return CommonData::dbUser ? CommonData::dbUser->UserId() : std::string(); }
AnalyticsParameter QuestionWrongTimes() {
  return {"question_wrong_times",
          CommonData::settingsPrefs ? static_cast<long long>(CommonData::settingsPrefs->QuestionWrongTimes()) : 0LL};
}
// Falls back to 0 when the settings or the brain record is absent. LogBrainLevelUp drops its event
// in that case, while LogBrainWatchVideo still sends with the 0.
AnalyticsParameter BrainLevelNum() {
  const bool has = CommonData::settingsPrefs && CommonData::settingsPrefs->GetUserBrainData();
  return {"brain_level_num",
          has ? static_cast<long long>(CommonData::settingsPrefs->GetUserBrainData()->GetLevel()) : 0LL};
}
// Shared by the spin and the piggy events so that both describe the fortune record with the same
// keys. The broken state goes as the text "True" or "False", not as a bool.
Parameters FortuneParams(const UserFortuneData& fortune) {
  return {{"fortune_spins_left", static_cast<long long>(fortune.FortuneSpins())},
          {"fortune_total_spins", static_cast<long long>(fortune.TotalSpinsFromStart())},
          {"is_piggy_broke", std::string(fortune.IsPiggyBroke() ? "True" : "False")},
          {"piggy_coins", static_cast<long long>(fortune.PiggyCoinsNum())}};
}

// Callers add the details afterwards, in `fields` or `values`. The name is left empty for types
// that speak for themselves; those of type "custom" are told apart by it.
platform::AttributionEvent Attribution(std::string type, std::string name = "") {
  platform::AttributionEvent event;
  event.type = std::move(type);
  event.name = std::move(name);
  return event;
}

}  // namespace

void EventController::LogLevelStart() {
  if (!Connected() || !IsFirstPlayOfRegularLevel()) return;
  // LogLevelComplete measures from this moment.
  levelStartTime = Now();
  Sinks().LogEvent("level_start", {LevelNumParam(), UserCoins(), UserIdParam(), QuestionWrongTimes()});
}

// Leaves levelStartTime alone, so a level completed later without another LogLevelStart is still
// timed from its first start.
void EventController::FailedTimeLevel() {
  if (!Connected() || !IsFirstPlayOfRegularLevel()) return;
  Sinks().LogEvent("time_level_failed", {LevelNumParam(), UserCoins(), UserIdParam(), QuestionWrongTimes()});
}

// Replays, daily and VIP levels seen by the board report nothing at all. Past that gate the
// analytics event has conditions of its own, while both attribution events are sent regardless of
// them.
void EventController::LogLevelComplete(float coinsEarned) {
  if (!IsFirstPlayOfRegularLevel()) return;
  // A level started at 12.5 and won at 40.0 gives 27.5 seconds.
  const float t = Now() - levelStartTime;
  const std::string level = std::to_string(LevelNum());
  // Without a recorded start the difference would count from the start of the program, so
  // level_end is held back.
  if (Connected() && levelStartTime > 0)
    Sinks().LogEvent("level_end", {LevelNumParam(),
                                   UserCoins(),
                                   {"complete_time", static_cast<double>(t)},
                                   UserIdParam(),
                                   {"coins_earned", static_cast<double>(coinsEarned)},
                                   QuestionWrongTimes()});
  // The level is one-based here as well: a CurrentLevel() of 11 is sent as "Level_12".
  platform::AttributionEvent a = Attribution("level_complete", "Level_" + level);
  a.fields["level"] = level;
  a.values["level_complete_time"] = Decimal(t);
  a.values["user_id"] = UserId();
  Sinks().SendAttributionA(a);
  Sinks().SendAttributionB("af_level_achieved",
                           {{"af_level", level}, {"level_complete_time", Decimal(t)}, {"user_id", UserId()}});
}

// Has no gate, so it can run before sign-in; the level is then "1" and the user id empty.
void EventController::TutorialCompleteEvent() {
  const std::string level = std::to_string(LevelNum());
  platform::AttributionEvent a = Attribution("tutorial_complete");
  a.fields["user_id"] = UserId();
  a.fields["level"] = level;
  Sinks().SendAttributionA(a);
  Sinks().SendAttributionB("af_tutorial_completion", {{"af_success", "true"}, {"level", level}});
}

void EventController::UseClueEvent(const std::string& purchaseMethod) {
  // Asks for a signed-in player too, so the level, coins and user id below come from a real record
  // and not from the fallbacks.
  if (!Connected() || !CommonData::dbUser) return;
  const std::string level = std::to_string(LevelNum());
  Sinks().LogEvent("use_clue", {LevelNumParam(), UserCoins(), UserIdParam(), QuestionWrongTimes()});
  platform::AttributionEvent a = Attribution("custom", "ClueUsage");
  a.fields["user_id"] = UserId();
  a.fields["level"] = level;
  a.values["purchase_method"] = purchaseMethod;
  Sinks().SendAttributionA(a);
  Sinks().SendAttributionB("clue_usage",
                           {{"af_level", level}, {"purchase_method", purchaseMethod}, {"user_id", UserId()}});
}

void EventController::LogBrainLevelUp() {
  // The settings are tested before the brain record because the second test reads through the
  // first.
  if (!CommonData::settingsPrefs || !CommonData::settingsPrefs->GetUserBrainData() || !Connected()) return;
  Sinks().LogEvent("level_up", {LevelNumParam(), BrainLevelNum(), UserCoins(), UserIdParam()});
}

void EventController::LogBrainWatchVideo() {
  if (!Connected()) return;
  Sinks().LogEvent("brain_watch_video", {LevelNumParam(), BrainLevelNum(), UserCoins(), UserIdParam()});
}

void EventController::LogPromotionWatchVideo() {
  if (!Connected()) return;
  Sinks().LogEvent("promotion_watch_video", {LevelNumParam(), UserCoins(), UserIdParam()});
}

void EventController::PromotionHUDIconClick(const std::string& promotionName) {
  if (!Connected()) return;
  Sinks().LogEvent("promotion_hud_icon_click",
                   {LevelNumParam(), UserCoins(), {"promotion_name", promotionName}, UserIdParam()});
}

// The score goes to analytics as a number and to the attribution services as text, next to the
// maximum: 4 stars become 4 there, and "4" with "5" here.
void EventController::LogRatingScore(int starRate) {
  if (!Connected()) return;
  const std::string level = std::to_string(LevelNum());
  Sinks().LogEvent("dialog_rating_score",
                   {LevelNumParam(), {"rating_score", static_cast<long long>(starRate)}, UserCoins(), UserIdParam()});
  platform::AttributionEvent a = Attribution("rating");
  a.fields = {{"user_id", UserId()}, {"rating_value", std::to_string(starRate)}, {"max_rating", "5"}, {"level", level}};
  Sinks().SendAttributionA(a);
  Sinks().SendAttributionB(
      "af_rate", {{"af_level", level}, {"af_rating_value", std::to_string(starRate)}, {"af_max_rating_value", "5"}});
}

void EventController::LogRatingClose() {
  if (!Connected()) return;
  Sinks().LogEvent("dialog_rating_close", {LevelNumParam(), UserCoins(), UserIdParam()});
}

void EventController::LogFortuneSpin() {
  const UserFortuneData* fortune = Fortune();
  if (!fortune || !Connected()) return;
  Parameters parameters{LevelNumParam()};
  // The vector FortuneParams returns lives until the loop ends, so its entries can be moved out
  // instead of copied.
  for (AnalyticsParameter& p : FortuneParams(*fortune)) parameters.push_back(std::move(p));
  parameters.push_back(UserCoins());
  parameters.push_back(UserIdParam());
  Sinks().LogEvent("fortune_spin", parameters);
}

void EventController::WinPiggyCoins(int piggyResult) {
  const UserFortuneData* fortune = Fortune();
  if (!fortune || !Connected()) return;
  Parameters parameters{LevelNumParam()};
  for (AnalyticsParameter& p : FortuneParams(*fortune)) parameters.push_back(std::move(p));
  // The result of this win travels beside "piggy_coins", which FortuneParams reads from the record
  // at the time of the call.
  parameters.push_back({"last_piggy_coins_result", static_cast<long long>(piggyResult)});
  parameters.push_back(UserCoins());
  parameters.push_back(UserIdParam());
  Sinks().LogEvent("fortune_win_coins", parameters);
}

// The current player is the sender here. Only the first attribution service hears of it; there is
// no analytics event.
void EventController::InviteSentLog() {
  if (!Connected()) return;
  platform::AttributionEvent a = Attribution("custom", "InviteSent");
  a.values["invite_sender_id"] = UserId();
  a.fields["level"] = std::to_string(LevelNum());
  Sinks().SendAttributionA(a);
}

// The two ids are different people: `user_id` is the current player, who came by the invitation,
// and `invite_sender_id` is the one who sent it. The second service gets only the sender.
void EventController::UserInviteRegisterLog(const std::string& inviteSenderId) {
  if (!Connected()) return;
  platform::AttributionEvent a = Attribution("custom", "UserInviteRegister");
  a.fields["user_id"] = UserId();
  a.values["invite_sender_id"] = inviteSenderId;
  Sinks().SendAttributionA(a);
  Sinks().SendAttributionB("af_invite_registration", {{"invite_sender_id", inviteSenderId}});
}

// Sent whether or not the services are connected. The same method name goes out under a different
// key for each service.
void EventController::NewRegisterEvent(const std::string& registerMethod) {
  platform::AttributionEvent a = Attribution("registration_complete");
  a.fields["referral_source"] = registerMethod;
  Sinks().SendAttributionA(a);
  Sinks().SendAttributionB("af_complete_registration", {{"af_registration_method", registerMethod}});
}

void EventController::UpdateDeviceToken(const std::string& token) { Sinks().UpdateUninstallToken(token); }

void EventController::SetCurrScreen(const std::string& screenName) {
  if (!Connected()) return;
  Sinks().SetCurrentScreen(screenName, screenName);
}

}  // namespace lex
