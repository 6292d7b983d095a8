// EventController: everything the player does that the game reports, sent to the analytics
// service and the two attribution services with fixed names and values. Each operation has a
// gate (the hosted services connected, a first play of a regular level, a record present);
// when its gate fails the event is dropped, never queued for later.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lex {

class EventController {
 public:
  EventController() = delete;

  // Real time (seconds since start) at which the last regular level started.
  static inline float levelStartTime = 0;
  // Whether the level on the board is a regular level (neither daily nor VIP) played for the
  // first time; nothing while no board is up. The board sets it when it wakes.
  static inline std::function<std::optional<bool>()> boardFirstPlay;

  static void LogLevelStart();
  static void FailedTimeLevel();
  static void LogLevelComplete(float coinsEarned);
  static void TutorialCompleteEvent();
  // `purchaseMethod`: "coins" or "video".
  static void UseClueEvent(const std::string& purchaseMethod);
  static void LogBrainLevelUp();
  static void LogBrainWatchVideo();
  static void LogPromotionWatchVideo();
  static void PromotionHUDIconClick(const std::string& promotionName);
  static void LogRatingScore(int starRate);
  static void LogRatingClose();
  static void LogFortuneSpin();
  static void WinPiggyCoins(int piggyResult);
  static void InviteSentLog();
  static void UserInviteRegisterLog(const std::string& inviteSenderId);
  // `registerMethod`: "Anonymous", "Apple" or "Facebook".
  static void NewRegisterEvent(const std::string& registerMethod);
  static void UpdateDeviceToken(const std::string& token);
  static void SetCurrScreen(const std::string& screenName);
};

}  // namespace lex
