// The cases the default rules are checked against (`lexicarta-server check-rules`), printed by
// `print-default-rules --cases` as the table an operator's own rules start from.
#include "server/rules/access_rules.h"

namespace server {

// The table is one JSON object: a starting tree under data, and cases that each give a caller in
// auth, one path under read, write or patch, and the expected answer in allow. Some numbers depend
// on the defaults in RecordBounds: 1000000000 coins sits exactly on maxCoins and is allowed, so
// lowering that default means changing this case too. Some denials isolate a single rule: the
// write of 190 coins to /Users/u1 has valid fields and keeps u1's UserId and DeviceId, so it is
// refused only because u2 does not satisfy Owner() there.
std::string AccessRules::DefaultRulesCases() {
  // The CASES delimiter lets the text hold quotes and parentheses unescaped, and the compiler does
  // not check the JSON inside. Results hang on the seed data: u9 on device d1 owns u1's nodes
  // because Users/u1/DeviceId is d1, while d9 matches nothing. The f2 lookup passes through
  // VerifiedIdentities/u2/FbId; u1 has no entry there, so f1 is compared with null and refused.
  // Level 2.5 fails because 2.5 % 1 is 0.5, and 3.0004 is level 3 plus 40 / 100000. Changing a
  // seed value can therefore flip cases that do not mention it.
  return R"CASES({
  "data": {
    "Users": {
      "u1": {"DeviceId": "d1", "UserId": "u1", "Username": "Dana", "Coins": 40, "CurrentLevel": 3, "UpdateUser": false},
      "u2": {"DeviceId": "d2", "UserId": "u2", "Username": "Noa", "Coins": 10, "CurrentLevel": 1, "UpdateUser": false}
    },
    "UserItems": {"u1": {"Items": []}},
    "VerifiedIdentities": {"u2": {"FbId": "f2"}},
    "Messages": {"1": {"Title": "Hello"}}
  },
  "cases": [
    {"name": "a player reads her record", "auth": {"uid": "u1", "deviceId": "d1"}, "read": "/Users/u1", "allow": true},
    {"name": "nobody else reads it", "auth": {"uid": "u2", "deviceId": "d2"}, "read": "/Users/u1", "allow": false},
    {"name": "the lookup of her own device", "auth": {"uid": "u1", "deviceId": "d1"}, "read": "/Users",
     "query": {"orderBy": "DeviceId", "equalTo": "d1"}, "allow": true},
    {"name": "no lookup of another's device", "auth": {"uid": "u2", "deviceId": "d2"}, "read": "/Users",
     "query": {"orderBy": "DeviceId", "equalTo": "d1"}, "allow": false},
    {"name": "no lookup of another's account", "auth": {"uid": "u2", "deviceId": "d2"}, "read": "/Users",
     "query": {"orderBy": "UserId", "equalTo": "u1"}, "allow": false},
    {"name": "no Facebook lookup without a verified identity", "auth": {"uid": "u1", "deviceId": "d1"}, "read": "/Users",
     "query": {"orderBy": "FbId", "equalTo": "f1"}, "allow": false},
    {"name": "a Facebook lookup of the identity verified for her", "auth": {"uid": "u2", "deviceId": "d2"},
     "read": "/Users", "query": {"orderBy": "FbId", "equalTo": "f2"}, "allow": true},
    {"name": "no listing of players", "auth": {"uid": "u1", "deviceId": "d1"}, "read": "/Users", "allow": false},
    {"name": "a player saves her record", "auth": {"uid": "u1", "deviceId": "d1"}, "write": "/Users/u1",
     "value": {"DeviceId": "d1", "UserId": "u1", "Username": "Dana", "Coins": 55.5, "CurrentLevel": 4}, "allow": true},
    {"name": "a reinstall on her device saves it too", "auth": {"uid": "u9", "deviceId": "d1"}, "write": "/Users/u1",
     "value": {"DeviceId": "d1", "UserId": "u1", "Username": "Dana", "Coins": 55.5, "CurrentLevel": 4}, "allow": true},
    {"name": "and reaches her other nodes", "auth": {"uid": "u9", "deviceId": "d1"}, "write": "/UserItems/u1",
     "value": {"Items": []}, "allow": true},
    {"name": "another device does not", "auth": {"uid": "u9", "deviceId": "d9"}, "write": "/UserItems/u1",
     "value": {"Items": []}, "allow": false},
    {"name": "no one else's device id in a record", "auth": {"uid": "u2", "deviceId": "d2"}, "patch": "/Users/u2",
     "value": {"DeviceId": "d1"}, "allow": false},
    {"name": "no unverified Facebook id in a record", "auth": {"uid": "u1", "deviceId": "d1"}, "patch": "/Users/u1",
     "value": {"FbId": "f1"}, "allow": false},
    {"name": "coins within the bound", "auth": {"uid": "u1", "deviceId": "d1"}, "patch": "/Users/u1",
     "value": {"Coins": 1000000000}, "allow": true},
    {"name": "coins past the bound", "auth": {"uid": "u1", "deviceId": "d1"}, "patch": "/Users/u1",
     "value": {"Coins": 1e308}, "allow": false},
    {"name": "coins that are not a number", "auth": {"uid": "u1", "deviceId": "d1"}, "patch": "/Users/u1",
     "value": {"Coins": "lots"}, "allow": false},
    {"name": "a level that is not whole", "auth": {"uid": "u1", "deviceId": "d1"}, "patch": "/Users/u1",
     "value": {"CurrentLevel": 2.5}, "allow": false},
    {"name": "a field the record does not have", "auth": {"uid": "u1", "deviceId": "d1"}, "patch": "/Users/u1",
     "value": {"Stash": "x"}, "allow": false},
    {"name": "not even the old invitation credit", "auth": {"uid": "u2", "deviceId": "d2"}, "write": "/Users/u1",
     "value": {"DeviceId": "d1", "UserId": "u1", "Username": "Dana", "Coins": 190, "CurrentLevel": 3, "UpdateUser": true},
     "allow": false},
    {"name": "no coins for another player", "auth": {"uid": "u2", "deviceId": "d2"}, "patch": "/Users/u1",
     "value": {"Coins": 1000000}, "allow": false},
    {"name": "invitations are the server's", "auth": {"uid": "u1", "deviceId": "d1"}, "write": "/Invitations/u1",
     "value": {"InvitedBy": "u2"}, "allow": false},
    {"name": "a leaderboard entry of public fields", "auth": {"uid": "u1", "deviceId": "d1"}, "write": "/UserLeaderboard/u1",
     "value": {"Username": "Dana", "Level": 3, "Coins": 40, "CombinedLevelCoins": 3.0004, "IsVIP": false}, "allow": true},
    {"name": "no private field on a leaderboard", "auth": {"uid": "u1", "deviceId": "d1"}, "write": "/UserLeaderboard/u1",
     "value": {"Username": "Dana", "DeviceId": "d1"}, "allow": false},
    {"name": "no entry for someone else", "auth": {"uid": "u1", "deviceId": "d1"}, "write": "/LevelLeaderboard/4/u2",
     "value": {"CompleteTime": 12.5}, "allow": false},
    {"name": "leaderboards are read by players", "auth": {"uid": "u2", "deviceId": "d2"}, "read": "/UserLeaderboard",
     "query": {"orderBy": "CombinedLevelCoins", "limitToLast": 5}, "allow": true},
    {"name": "messages are read by players", "auth": {"uid": "u2"}, "read": "/Messages", "allow": true},
    {"name": "and written by operators only", "auth": {"uid": "u2"}, "write": "/Messages/2", "value": {"Title": "x"},
     "allow": false},
    {"name": "nothing for the signed-out", "auth": null, "read": "/Messages", "allow": false}
  ]
}
)CASES";
}

}  // namespace server
