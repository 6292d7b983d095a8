// UserLeaderboard: one entry of the coin-and-level leaderboards ("UserLeaderboard" and
// "VIPUserLeaderboard" / userId), ordered by CombinedLevelCoins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lex {

class UserLeaderboard {
 public:
  static constexpr const char* kRecordName = "UserLeaderboard";

  std::optional<std::string> username;
  std::int32_t level = 0;
  float coins = 0;
  double combinedLevelCoins = 0;
  std::optional<std::string> photoURL;
  bool isVIP = false;
  // The entry's key: the player it belongs to (not part of its JSON form).
  std::string userId;

  static UserLeaderboard ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("Username", self.username);
    v.Field("Level", self.level);
    v.Field("Coins", self.coins);
    v.Field("CombinedLevelCoins", self.combinedLevelCoins);
    v.Field("PhotoURL", self.photoURL);
    v.Field("IsVIP", self.isVIP);
  }
};

}  // namespace lex
