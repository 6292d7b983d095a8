#include "player/prices.h"

namespace lex {

std::string Prices::APP_VERSION_KEY = "AppVersion";
float Prices::CORRECT_ROW_MULTIPLIER = 0.15f;
float Prices::LEVEL_MULTIPLIER = 0.015f;
float Prices::WORD_COINS = 2.0f;
float Prices::CLUE_PRICE = 10.0f;
float Prices::WAIT_MIN_Q = 1.0f;
float Prices::WAIT_TIME_MULTIPLIER = 0.1f;
float Prices::PRICE_PER_MIN = 3.0f;
bool Prices::HELP_IF_WRONG_3_TIMES = false;
std::string Prices::NEW_APP_VERSION = "1.0.0";
std::int32_t Prices::INVITE_REWARD_COINS = 150;
std::string Prices::INVITE_URL_CODE;
std::int32_t Prices::START_COINS = 50;
std::int32_t Prices::ADS_LEVEL = 4;
std::int32_t Prices::TUTORIAL_END_LEVEL = 5;
float Prices::HOURS_TO_WAIT_DAILY = 24.0f;
std::int32_t Prices::INSTAGRAM_FOLLOW = 25;
std::int32_t Prices::FACEBOOK_LIKE = 20;
std::int32_t Prices::STORE_RATE = 20;
std::int32_t Prices::DAILY_LEVEL_LIMIT = 8;
std::int32_t Prices::DAILY_LEVEL_COINS = 15;
float Prices::DAILY_LEVEL_MULTIPLIER = 0.2f;
std::int32_t Prices::RATE_DIALOG_LEVEL_START = 21;
std::int32_t Prices::RATE_DIALOG_EVERY_LEVELS = 40;
float Prices::START_UPGRADE_VAL = 10.0f;
float Prices::PER_UPGRADE_MULTI = 0.2f;
float Prices::VID_BUTT_COINS = 10.0f;
float Prices::WAIT_MIN_VIP_Q = 5.0f;
bool Prices::SEND_REPORTS = true;
std::int32_t Prices::VIDEO_PROMOTION = 20;
std::int32_t Prices::PROMOTION_HOURS_TIME = 48;
std::int32_t Prices::RESET_PROMOTION_AFTER_DAYS = 3;
bool Prices::SHOW_LEVEL_LEADERBOARD_BUTTON = true;
std::int32_t Prices::MIN_BRAIN_EXP = 70;
std::int32_t Prices::MIN_BRAIN_GIFT = 15;
std::int32_t Prices::ADS_LEVEL_START = 9;
std::int32_t Prices::INTERSTITIAL_MODULO = 4;
std::int32_t Prices::FORTUNE_OPEN_LEVEL = 50;
std::int32_t Prices::BRAIN_DIALOG_LEVEL = 15;

std::string_view RemoteConfigKeyName(RemoteConfigKeys key) {
  switch (key) {
    case RemoteConfigKeys::bundle_version: return "bundle_version";
    case RemoteConfigKeys::price_per_min: return "price_per_min";
    case RemoteConfigKeys::start_coins: return "start_coins";
    case RemoteConfigKeys::daily_level_multiplier: return "daily_level_multiplier";
    case RemoteConfigKeys::correct_row_multiplier: return "correct_row_multiplier";
    case RemoteConfigKeys::level_multiplier: return "level_multiplier";
    case RemoteConfigKeys::word_coins: return "word_coins";
    case RemoteConfigKeys::wait_time_multiplier: return "wait_time_multiplier";
    case RemoteConfigKeys::app_version_android: return "app_version_android";
    case RemoteConfigKeys::app_version_ios: return "app_version_ios";
    case RemoteConfigKeys::promotion_modulo: return "promotion_modulo";
    case RemoteConfigKeys::clue_price: return "clue_price";
    case RemoteConfigKeys::help_if_wrong_3_times: return "help_if_wrong_3_times";
    case RemoteConfigKeys::coins_per_invite: return "coins_per_invite";
    case RemoteConfigKeys::invite_url_code: return "invite_url_code";
    case RemoteConfigKeys::force_update_version: return "force_update_version";
    case RemoteConfigKeys::send_reports: return "send_reports";
    case RemoteConfigKeys::show_level_leaderboard_button: return "show_level_leaderboard_button";
    case RemoteConfigKeys::min_brain_exp: return "min_brain_exp";
    case RemoteConfigKeys::min_brain_gift: return "min_brain_gift";
    case RemoteConfigKeys::ads_level_start: return "ads_level_start";
    case RemoteConfigKeys::ads_interstitial_modulo: return "ads_interstitial_modulo";
  }
  return {};
}

}  // namespace lex
