// The rules in force when no rules file is given: the least access the game needs. Only its
// owner writes a player record: the invitation credit is the server's own write
// (POST /v1/invitations:accept).
#include "server/rules/access_rules.h"

namespace server {

std::string AccessRules::DefaultRulesText() {
  return R"RULES({
  "rules": {
    "Users": {
      ".indexOn": ["DeviceId", "UserId", "FbId", "AppleId"],
      ".read": "auth != null && query.equalTo != null && query.startAt == null && query.endAt == null && (query.orderByChild == 'DeviceId' || query.orderByChild == 'UserId' || query.orderByChild == 'FbId' || query.orderByChild == 'AppleId')",
      "$uid": {
        ".read": "auth != null && auth.uid == $uid",
        ".write": "auth != null && auth.uid == $uid"
      }
    },
    "UserItems": {
      "$uid": { ".read": "auth != null && auth.uid == $uid", ".write": "auth != null && auth.uid == $uid" }
    },
    "Reports": {
      "$uid": { ".write": "auth != null && auth.uid == $uid" }
    },
    "Messages": { ".read": "auth != null" },
    "UserMessages": {
      "$uid": { ".read": "auth != null && auth.uid == $uid" }
    },
    "CustomDialogs": { ".read": "auth != null" },
    "UserLeaderboard": {
      ".read": "auth != null",
      ".indexOn": "CombinedLevelCoins",
      "$uid": { ".write": "auth != null && auth.uid == $uid" }
    },
    "VIPUserLeaderboard": {
      ".read": "auth != null",
      ".indexOn": "CombinedLevelCoins",
      "$uid": { ".write": "auth != null && auth.uid == $uid" }
    },
    "LevelLeaderboard": {
      ".read": "auth != null",
      "$level": {
        ".indexOn": "CompleteTime",
        "$uid": { ".write": "auth != null && auth.uid == $uid" }
      }
    }
  }
}
)RULES";
}

}  // namespace server
