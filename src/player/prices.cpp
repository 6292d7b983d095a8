/*
 * Holds the economy's numbers as mutable statics, replaces some of them from remote text and
 * spends coins. The values start as the defaults below; ApplyRemoteValues fetches the text of each
 * tuned key and hands it to ApplyRemoteValue, which parses it and writes the target only on
 * success. Code that reads a value before that step sees the default. Spending goes through
 * PlayerAPI::AddCoins, so the balance is not touched here directly.
 */
#include "player/prices.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "backend/database_manager.h"
#include "engine/log.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"

namespace lex {

std::string Prices::APP_VERSION_KEY = "AppVersion";
float Prices::CORRECT_ROW_MULTIPLIER = 0.15f;
float Prices::LEVEL_MULTIPLIER = 0.015f;
// Held as float, but its remote value is read as a whole number, as for CLUE_PRICE and
// PRICE_PER_MIN: a remote "2.5" is refused and 2 stays.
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

// The VIP state is looked up at each call: with CLUE_PRICE at 10 a VIP player pays 5, and without
// a current record the price is the full 10.
float Prices::GetCluePrice() {
  const bool isVIP = CommonData::dbUser && CommonData::dbUser->IsVIP();
  return isVIP ? CLUE_PRICE * 0.5f : CLUE_PRICE;
}

bool Prices::BuyProduct(float price, bool saveOnline) {
  if (price < 0) engine::LogWarning("prices", "PRICE SHOULDN'T BE NEGATIVE!");
  // The price goes in negated and without animation. A balance of 8 and a price of 10 would leave
  // -2, so AddCoins refuses, the 8 stay and coinsShort is raised; a missing record ends the same
  // way.
  if (PlayerAPI::AddCoins(-price, false, saveOnline)) return true;
  coinsShort.Invoke();
  return false;
}

namespace {

std::string_view Trimmed(std::string_view text) {
  const char* space = " \t\r\n";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  // For " 12\n" the first kept character is at 1 and the last at 2, so the length is 2 - 1 + 1 =
  // 2. The result is a view into the caller's text, not a copy.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars accepts a leading minus but no plus, so one plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Number value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" and, for an integer, "10.5" leave characters over and
  // are refused, as is a number out of range.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // std::from_chars also reads "inf" and "nan", which must not become a price or a multiplier.
  if constexpr (std::is_floating_point_v<Number>)
    if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<bool> ParseFlag(std::string_view text) {
  text = Trimmed(text);
  // Only the text is lowered, so `word` must be lower case. "TRUE" matches; "1" matches neither
  // word and gives no flag.
  auto equals = [text](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
  };
  if (equals("true")) return true;
  if (equals("false")) return false;
  return std::nullopt;
}

template <class Number, class Target>
bool Store(std::optional<Number> parsed, Target& target) {
  if (!parsed) return false;
  target = static_cast<Target>(*parsed);
  return true;
}

}  // namespace

bool Prices::ApplyRemoteValue(RemoteConfigKeys key, std::string_view text) {
  using K = RemoteConfigKeys;
  switch (key) {
    case K::price_per_min: return Store(ParseNumber<std::int32_t>(text), PRICE_PER_MIN);
    case K::start_coins: return Store(ParseNumber<std::int32_t>(text), START_COINS);
    case K::daily_level_multiplier: return Store(ParseNumber<float>(text), DAILY_LEVEL_MULTIPLIER);
    case K::correct_row_multiplier: return Store(ParseNumber<float>(text), CORRECT_ROW_MULTIPLIER);
    case K::level_multiplier: return Store(ParseNumber<float>(text), LEVEL_MULTIPLIER);
    case K::word_coins: return Store(ParseNumber<std::int32_t>(text), WORD_COINS);
    case K::wait_time_multiplier: return Store(ParseNumber<float>(text), WAIT_TIME_MULTIPLIER);
    case K::clue_price: return Store(ParseNumber<std::int32_t>(text), CLUE_PRICE);
    case K::help_if_wrong_3_times: return Store(ParseFlag(text), HELP_IF_WRONG_3_TIMES);
    case K::coins_per_invite: return Store(ParseNumber<std::int32_t>(text), INVITE_REWARD_COINS);
    // Free text has no form to check, so it is taken as it stands, even when empty.
    case K::invite_url_code: INVITE_URL_CODE = std::string(text); return true;
    case K::send_reports: return Store(ParseFlag(text), SEND_REPORTS);
    case K::show_level_leaderboard_button: return Store(ParseFlag(text), SHOW_LEVEL_LEADERBOARD_BUTTON);
    case K::min_brain_exp: return Store(ParseNumber<std::int32_t>(text), MIN_BRAIN_EXP);
    case K::min_brain_gift: return Store(ParseNumber<std::int32_t>(text), MIN_BRAIN_GIFT);
    case K::ads_level_start: return Store(ParseNumber<std::int32_t>(text), ADS_LEVEL_START);
    case K::ads_interstitial_modulo: {
      // Levels are counted modulo this value: 0 or below would stop the game.
      std::optional<std::int32_t> modulo = ParseNumber<std::int32_t>(text);
      // The tests run in this order so that an unparsed value is not dereferenced; "0" is refused
      // and the current modulo stays.
      return modulo && *modulo > 0 && Store(modulo, INTERSTITIAL_MODULO);
    }
    // kTunedRemoteKeys leaves this key out, so ApplyRemoteValues does not reach this case; it
    // takes a direct call.
    case K::app_version_android: NEW_APP_VERSION = std::string(text); return true;
    case K::bundle_version:
    case K::app_version_ios:
    case K::promotion_modulo:
    case K::force_update_version: return false;
  }
  return false;
}

void Prices::ApplyRemoteValues() {
  for (RemoteConfigKeys key : kTunedRemoteKeys) {
    std::optional<std::string> value = DatabaseManager::GetRemoteConfigVal(key);
    // A key without a remote value is no error: the current value stays and nothing is logged.
    if (!value) continue;
    if (!ApplyRemoteValue(key, *value))
      engine::LogWarning("prices",
                         "remote value of " + std::string(RemoteConfigKeyName(key)) + " does not parse: " + *value);
  }
}

}  // namespace lex
