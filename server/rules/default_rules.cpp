// The rules in force when no rules file is given: the least access the game needs.
#include "server/rules/access_rules.h"

namespace server {

namespace {

// The caller's identity of kind `field` ("FbId", "AppleId") that the server verified.
std::string Verified(const std::string& field) {
  return "root.child('VerifiedIdentities/' + auth.uid + '/" + field + "').val()";
}

// The record at `record` carries an identity verified as the caller's: the caller may take it
// over or remove it.
std::string Owns(const std::string& record) {
  std::string owns = "(" + record + ".exists() && (";
  for (const char* field : {"FbId", "AppleId"}) {
    if (field[0] == 'A') owns += " || ";
    owns += "(" + record + ".child('" + field + "').val() != null && " + record + ".child('" + field +
            "').val() == " + Verified(field) + ")";
  }
  return owns + "))";
}

// An identity field may stay, go or become empty, and take a value only verified as the caller's.
std::string Linkable(const std::string& field) {
  return "!newData.exists() || newData.val() == '' || newData.val() == data.val() || newData.val() == " +
         Verified(field);
}

std::string Expand(std::string text) {
  const std::pair<std::string, std::string> shorthands[] = {{"@OWNS(data)@", Owns("data")},
                                                            {"@OWNS(data.parent())@", Owns("data.parent()")},
                                                            {"@LINKABLE(FbId)@", Linkable("FbId")},
                                                            {"@LINKABLE(AppleId)@", Linkable("AppleId")}};
  for (const auto& [shorthand, expression] : shorthands)
    for (size_t at = text.find(shorthand); at != std::string::npos; at = text.find(shorthand, at))
      text.replace(at, shorthand.size(), expression);
  return text;
}

}  // namespace

std::string AccessRules::DefaultRulesText() {
  return Expand(R"RULES({
  "rules": {
    "Users": {
      ".indexOn": ["DeviceId", "UserId", "FbId", "AppleId"],
      ".read": "auth != null && query.equalTo != null && query.startAt == null && query.endAt == null && (query.orderByChild == 'DeviceId' || query.orderByChild == 'UserId' || ((query.orderByChild == 'FbId' || query.orderByChild == 'AppleId') && query.equalTo == root.child('VerifiedIdentities/' + auth.uid + '/' + query.orderByChild).val()))",
      "$uid": {
        ".read": "auth != null && auth.uid == $uid",
        ".write": "auth != null && (auth.uid == $uid || @OWNS(data)@ || (data.exists() && newData.exists() && newData.child('UpdateUser').val() == true && newData.child('Coins').isNumber() && data.child('Coins').isNumber() && newData.child('Coins').val() >= data.child('Coins').val() && newData.child('Coins').val() <= data.child('Coins').val() + 150))",
        "Coins": {},
        "UpdateUser": {},
        "FbId": { ".validate": "@LINKABLE(FbId)@" },
        "AppleId": { ".validate": "@LINKABLE(AppleId)@" },
        "$field": {
          ".validate": "auth.uid == $uid || newData.val() == data.val() || @OWNS(data.parent())@"
        }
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
)RULES");
}

}  // namespace server
