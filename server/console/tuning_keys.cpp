/*
 * Keeps the table of configuration keys and judges whether a text fits the kind of its key.
 * CheckTuningValue picks the rule by kind; the number kinds share ParsesAs, which must use up the
 * whole text. The checks never change the text, so a caller that stores it keeps blanks and letter
 * case as given. The table is built once and only read after that, so pointers from FindTuningKey
 * stay valid while the program runs.
 */
#include "server/console/tuning_keys.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace server::console {

namespace {

using K = TuningKind;

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The game's reading: surrounding blanks and a leading '+' are allowed, nothing else.
template <class Number>
bool ParsesAs(const std::string& text, Number* value) {
  std::string body = Trimmed(text);
  if (!body.empty() && body.front() == '+') body.erase(0, 1);
  // std::from_chars takes no leading blanks and no '+', hence the steps above. It stops at the
  // first character that does not fit, so the end must be checked: 12.5 read as a whole number
  // stops at the point and is refused.
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), *value);
  if (body.empty() || ec != std::errc() || end != body.data() + body.size()) return false;
  // std::from_chars also reads inf and nan as numbers.
  if constexpr (std::is_floating_point_v<Number>) return std::isfinite(*value);
  return true;
}

}  // namespace

const std::vector<TuningKey>& TuningKeys() {
  // The last number is the lowest value allowed and is read only for kWhole; entries without it
  // take the default from TuningKey. The order here is the order in which tuning.list shows the
  // keys.
  static const std::vector<TuningKey> keys = {
      {"bundle_version", K::kCount, "1", "version of the level content; devices download the bundle again when it changes", 0},
      {"price_per_min", K::kWhole, "3", "coins per remaining minute to skip the wait after a lost timed level"},
      {"start_coins", K::kWhole, "50", "coins of a new player"},
      {"daily_level_multiplier", K::kDecimal, "0.2", "time factor of the daily level reward"},
      {"correct_row_multiplier", K::kDecimal, "0.15", "bonus factor per answer in a row in the level reward"},
      {"level_multiplier", K::kDecimal, "0.015", "per-level factor in the level reward"},
      {"word_coins", K::kWhole, "2", "base coins per solved word"},
      {"wait_time_multiplier", K::kDecimal, "0.1", "extra waiting minutes per level number after a lost timed level"},
      {"app_version_android", K::kText, "1.0.0", "newest version; older games offer the update"},
      {"app_version_ios", K::kText, "1.0.0", "not read by the game"},
      {"promotion_modulo", K::kText, "", "not read by the game"},
      {"clue_price", K::kWhole, "10", "price of a clue (VIP players pay half)"},
      {"help_if_wrong_3_times", K::kFlag, "false", "offer help at every third time-out of a level"},
      {"coins_per_invite", K::kWhole, "150", "coins for the inviter when an invited player registers"},
      {"invite_url_code", K::kText, "", "kept by the game, not used"},
      {"force_update_version", K::kText, "", "versions at or below it must update"},
      {"send_reports", K::kFlag, "true", "whether players' reports reach the server"},
      {"show_level_leaderboard_button", K::kFlag, "true", "the level dialog shows its leaderboard button"},
      {"min_brain_exp", K::kWhole, "70", "base experience of a brain level"},
      {"min_brain_gift", K::kWhole, "15", "base coin gift of a brain level"},
      {"ads_level_start", K::kWhole, "9", "interstitial adverts only above this level number"},
      {"ads_interstitial_modulo", K::kWhole, "4", "an interstitial advert every this many levels", 1},
  };
  return keys;
}

// The match is exact, upper and lower case included; an unknown key gives nullptr, which callers
// must check.
const TuningKey* FindTuningKey(const std::string& key) {
  for (const TuningKey& entry : TuningKeys())
    if (key == entry.key) return &entry;
  return nullptr;
}

const char* KindName(TuningKind kind) {
  switch (kind) {
    case K::kCount: return "unsigned whole number";
    case K::kWhole: return "whole number";
    case K::kDecimal: return "decimal number";
    case K::kFlag: return "true or false";
    case K::kText: return "text";
  }
  return "text";
}

std::string CheckTuningValue(const TuningKey& key, const std::string& text) {
  std::string name = key.key;
  switch (key.kind) {
    case K::kCount: {
      // Read into a wider type, so 4294967296 parses and is then refused by the range check. A
      // minus sign fails in the parser, as the type is unsigned.
      unsigned long long value = 0;
      if (!ParsesAs(text, &value) || value > 4294967295ULL) return name + " must be a whole number from 0 to 4294967295";
      return "";
    }
    case K::kWhole: {
      long long value = 0;
      if (!ParsesAs(text, &value) || value < key.lowest || value > 2147483647LL)
        return name + " must be a whole number from " + std::to_string(key.lowest) + " to 2147483647 (no fraction)";
      return "";
    }
    case K::kDecimal: {
      // Read as float, so 1e39 is refused as out of its range, and 0,25 because the comma is left
      // over.
      float value = 0;
      if (!ParsesAs(text, &value)) return name + " must be a decimal number with a point (0.25)";
      return "";
    }
    case K::kFlag: {
      // Blanks around the word and letter case do not matter: " True " passes.
      std::string word = Trimmed(text);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (word != "true" && word != "false") return name + " must be true or false";
      return "";
    }
    case K::kText:
      if (text.size() > 1000) return name + " must be at most 1000 bytes";
      return "";
  }
  return "";
}

}  // namespace server::console
