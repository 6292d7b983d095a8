// LevelUser: one entry of a level's leaderboard of completion times ("LevelLeaderboard" /
// level / userId); smaller times are better.
#pragma once

#include <optional>
#include <string>

namespace lex {

class LevelUser {
 public:
  static constexpr const char* kRecordName = "LevelUser";

  std::optional<std::string> username;
  float completeTime = 0;  // seconds
  double createdAt = 0;    // server time in milliseconds (0 in entries made only on the device)
  std::optional<std::string> photoURL;
  // The entry's key: the player it belongs to (not part of its JSON form).
  std::string userId;

  static LevelUser ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("Username", self.username);
    v.Field("CompleteTime", self.completeTime);
    v.Field("CreatedAt", self.createdAt);
    v.Field("PhotoURL", self.photoURL);
  }
};

}  // namespace lex
