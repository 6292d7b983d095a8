// RemoteConfig: the values of the remote configuration service, fetched once per start and
// kept for the run. Values are texts; their meaning (prices, versions, switches) is decided by
// whoever reads them. Until a fetch has finished, and for a key without a value, there is
// nothing; a failed fetch keeps the values fetched before.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/step.h"

namespace lex {

// The remote configuration keys, in their fixed order; each key's text is its member name.
enum class RemoteConfigKeys {
  bundle_version,
  price_per_min,
  start_coins,
  daily_level_multiplier,
  correct_row_multiplier,
  level_multiplier,
  word_coins,
  wait_time_multiplier,
  app_version_android,
  app_version_ios,
  promotion_modulo,
  clue_price,
  help_if_wrong_3_times,
  coins_per_invite,
  invite_url_code,
  force_update_version,
  send_reports,
  show_level_leaderboard_button,
  min_brain_exp,
  min_brain_gift,
  ads_level_start,
  ads_interstitial_modulo,
};

// The key's text as the remote configuration service names it ("bundle_version").
std::string_view RemoteConfigKeyName(RemoteConfigKeys key);

class RemoteConfig {
 public:
  RemoteConfig() = delete;

  // Fetches and activates the values; sets `isFetched` however it ends.
  static engine::Step FetchIE();
  static std::optional<std::string> Value(RemoteConfigKeys key);

  static inline bool isFetched = false;
  static void Reset();

 private:
  static inline std::map<std::string, std::string> values_;
};

}  // namespace lex
