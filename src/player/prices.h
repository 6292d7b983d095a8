#pragma once
// Economy values: every price, reward, multiplier, waiting time and level threshold of the game,
// with its built-in default. Remote tuning after sign-in may overwrite some of them (the keys are
// RemoteConfigKeys, backend/remote_config.h); nothing else writes them. Also the two shared
// economy operations: the clue price and spending coins (a balance too low raises coinsShort,
// and the free-coins offer answers it).
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/remote_config.h"
#include "engine/event.h"

namespace lex {

class Prices {
 public:
  Prices() = delete;

  static std::string APP_VERSION_KEY;
  static float CORRECT_ROW_MULTIPLIER;
  static float LEVEL_MULTIPLIER;
  static float WORD_COINS;
  static float CLUE_PRICE;
  static float WAIT_MIN_Q;
  static float WAIT_TIME_MULTIPLIER;
  static float PRICE_PER_MIN;
  static bool HELP_IF_WRONG_3_TIMES;
  static std::string NEW_APP_VERSION;
  static std::int32_t INVITE_REWARD_COINS;
  static std::string INVITE_URL_CODE;
  static std::int32_t START_COINS;
  static std::int32_t ADS_LEVEL;
  static std::int32_t TUTORIAL_END_LEVEL;
  static float HOURS_TO_WAIT_DAILY;
  static std::int32_t INSTAGRAM_FOLLOW;
  static std::int32_t FACEBOOK_LIKE;
  static std::int32_t STORE_RATE;
  static std::int32_t DAILY_LEVEL_LIMIT;
  static std::int32_t DAILY_LEVEL_COINS;
  static float DAILY_LEVEL_MULTIPLIER;
  static std::int32_t RATE_DIALOG_LEVEL_START;
  static std::int32_t RATE_DIALOG_EVERY_LEVELS;
  static float START_UPGRADE_VAL;
  static float PER_UPGRADE_MULTI;
  static float VID_BUTT_COINS;
  static float WAIT_MIN_VIP_Q;
  static bool SEND_REPORTS;
  static std::int32_t VIDEO_PROMOTION;
  static std::int32_t PROMOTION_HOURS_TIME;
  static std::int32_t RESET_PROMOTION_AFTER_DAYS;
  static bool SHOW_LEVEL_LEADERBOARD_BUTTON;
  static std::int32_t MIN_BRAIN_EXP;
  static std::int32_t MIN_BRAIN_GIFT;
  static std::int32_t ADS_LEVEL_START;
  static std::int32_t INTERSTITIAL_MODULO;
  static std::int32_t FORTUNE_OPEN_LEVEL;
  static std::int32_t BRAIN_DIALOG_LEVEL;

  // CLUE_PRICE, halved for a VIP player.
  static float GetCluePrice();
  // Spends `price` coins of the current record; when they are not there, raises coinsShort
  // (the free-coins offer hears it) and answers false.
  static bool BuyProduct(float price, bool saveOnline = true);
  static inline engine::Event<> coinsShort;

  // Remote tuning: applies every tunable key that has a remote value, in the start-up order.
  // Each key stands alone: a value that does not parse as its kind keeps the current value.
  static void ApplyRemoteValues();
  // Applies one remote text value; false (and nothing changes) when it does not parse.
  static bool ApplyRemoteValue(RemoteConfigKeys key, std::string_view text);
};

// The tunable keys in the order start-up applies them.
inline constexpr RemoteConfigKeys kTunedRemoteKeys[] = {
    RemoteConfigKeys::price_per_min,
    RemoteConfigKeys::start_coins,
    RemoteConfigKeys::daily_level_multiplier,
    RemoteConfigKeys::correct_row_multiplier,
    RemoteConfigKeys::level_multiplier,
    RemoteConfigKeys::word_coins,
    RemoteConfigKeys::wait_time_multiplier,
    RemoteConfigKeys::clue_price,
    RemoteConfigKeys::help_if_wrong_3_times,
    RemoteConfigKeys::coins_per_invite,
    RemoteConfigKeys::invite_url_code,
    RemoteConfigKeys::send_reports,
    RemoteConfigKeys::show_level_leaderboard_button,
    RemoteConfigKeys::min_brain_exp,
    RemoteConfigKeys::min_brain_gift,
    RemoteConfigKeys::ads_level_start,
    RemoteConfigKeys::ads_interstitial_modulo,
};

}  // namespace lex
