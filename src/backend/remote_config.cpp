/*
 * Downloads the configuration entries as one JSON object and answers lookups from a map. FetchIE
 * checks the answer before it replaces values_, and Value searches that map under the text
 * RemoteConfigKeyName gives. The flag isFetched opens the lookups; it tells that an attempt has
 * ended, not that it brought values.
 */
#include "backend/remote_config.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "backend/cloud_session.h"
#include "backend/database_manager.h"
#include "backend/json_form.h"
#include "engine/log.h"
#include "platform/web_requests.h"

namespace lex {

engine::Step RemoteConfig::FetchIE() {
  platform::HttpRequest request;
  request.url = DatabaseManager::GetDatabaseURL() + "/v1/config";
  const platform::HttpResponse response = co_await platform::Web::Get().Send(request);
  // Set before the answer is checked, so the early exits below leave it set too. After a failed
  // first fetch, Value therefore still gives nothing, but because the map is empty.
  isFetched = true;
  if (!response.Ok()) {
    engine::LogWarning("database", "remote configuration fetch failed: " + CloudSession::DescribeFailure(response));
    co_return;
  }
  std::shared_ptr<JsonValue> body = ParseJson(response.body);
  if (!body || !body->is_object() || !body->contains("entries") || !(*body)["entries"].is_object()) {
    engine::LogError("database", "the remote configuration answer is not {\"entries\":{...}}");
    co_return;
  }
  // The new entries replace the old map as a whole, so a key missing from this answer loses its
  // earlier value. Entries that are not strings are skipped: "5" is kept, the bare number 5 is
  // not.
  std::map<std::string, std::string> fetched;
  for (const auto& [key, value] : (*body)["entries"].items())
    if (value.is_string()) fetched[key] = value.get<std::string>();
  values_ = std::move(fetched);
}

std::optional<std::string> RemoteConfig::Value(RemoteConfigKeys key) {
  if (!isFetched) return std::nullopt;
  auto found = values_.find(std::string(RemoteConfigKeyName(key)));
  // An entry set to the empty text counts as having no value, so callers need not tell it from a
  // missing key.
  if (found == values_.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

void RemoteConfig::Reset() {
  // Flag and map are cleared together, so Value gives nothing until a fetch ends again.
  isFetched = false;
  values_.clear();
}

std::string_view RemoteConfigKeyName(RemoteConfigKeys key) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new key without a name here.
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
  // Reached only for a number that is none of the enumerators.
  return {};
}

}  // namespace lex
