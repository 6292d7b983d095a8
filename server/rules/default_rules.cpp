// The rules in force when no rules file is given: the least access the game needs. A player
// reaches the nodes of a player key when the key is their account, or when the record under
// that key is bound to their device (a reinstall signs up anew on the same device) or to an
// identity verified for them. Every field the game writes is checked for its kind and bounds.
#include <nlohmann/json.hpp>

#include "server/rules/access_rules.h"

namespace server {

namespace {

using Rules = nlohmann::ordered_json;

std::string Text(long long value) { return std::to_string(value); }

// The caller's identity of kind `field` ("FbId", "AppleId") as the server verified it with its
// provider (VerifiedIdentities/<uid>, written only by the server).
std::string Verified(const std::string& field) {
  return "root.child('VerifiedIdentities/' + auth.uid + '/" + field + "').val()";
}

// The caller owns the player key `$uid`: it is theirs, it carries their device id, or it carries a
// Facebook or Apple identity verified as theirs (so linking may take over or remove it).
std::string Owner() {
  auto byIdentity = [](const std::string& field) {
    const std::string stored = "root.child('Users/' + $uid + '/" + field + "').val()";
    return "(" + stored + " != null && " + stored + " == " + Verified(field) + ")";
  };
  return "auth != null && (auth.uid == $uid || (auth.deviceId != null && root.child('Users/' + $uid + "
         "'/DeviceId').val() == auth.deviceId) || " +
         byIdentity("FbId") + " || " + byIdentity("AppleId") + ")";
}

std::string Optional(const std::string& check) { return "!newData.exists() || (" + check + ")"; }
std::string TextUpTo(long long length) { return "newData.isString() && newData.val().length <= " + Text(length); }
std::string Name(const RecordBounds& bounds) {
  return "newData.isString() && newData.val().length >= 1 && newData.val().length <= " + Text(bounds.maxNameLength);
}
std::string NumberUpTo(long long high) {
  return "newData.isNumber() && newData.val() >= 0 && newData.val() <= " + Text(high);
}
std::string WholeUpTo(long long high) { return NumberUpTo(high) + " && newData.val() % 1 == 0"; }
// The device id keeps its value or takes the caller's own.
std::string OwnDevice() { return "newData.val() == data.val() || (auth.deviceId != null && newData.val() == auth.deviceId)"; }
// A linked identity may stay or be cleared, and takes a value only when verified as the caller's.
std::string Linkable(const std::string& field) {
  return "newData.val() == '' || newData.val() == data.val() || newData.val() == " + Verified(field);
}

Rules Check(const std::string& expression) { return Rules{{".validate", expression}}; }

// Fields of the player record, in the order of its JSON form, with what each must hold.
std::vector<std::pair<std::string, std::string>> RecordFields(const RecordBounds& bounds) {
  const std::string flag = "newData.isBoolean()";
  const std::string level = WholeUpTo(bounds.maxLevel);
  return {
      {"DeviceId", TextUpTo(128) + " && (" + OwnDevice() + ")"},
      {"UserId", "newData.val() == $uid"},
      {"Email", TextUpTo(320)},
      {"FbId", TextUpTo(128) + " && (" + Linkable("FbId") + ")"},
      {"AppleId", TextUpTo(128) + " && (" + Linkable("AppleId") + ")"},
      {"PhotoUrl", TextUpTo(2048)},
      {"Username", Name(bounds)},
      {"NoAds", flag},
      {"Coins", NumberUpTo(bounds.maxCoins)},
      {"CurrentLevel", level},
      {"DailyLevelTime", "newData.isNumber()"},
      {"DailyLevelNum", level},
      {"UpdateUser", flag},
      {"IsVIP", flag},
      {"VIPLevelNum", level},
      {"BlockUser", flag},
      {"WasInvited", flag},
      {"IsFacebookLiked", flag},
      {"IsRatedStore", flag},
      {"IsFollowInstagram", flag},
  };
}

Rules PlayerRecords(const RecordBounds& bounds) {
  auto fields = RecordFields(bounds);
  Rules record = {
      {".read", Owner()},
      // Only the owner writes a record: the invitation credit is the server's own write
      // (POST /v1/invitations:accept), so no player can touch another player's coins.
      {".write", Owner()},
      {".validate", "!newData.exists() || newData.hasChildren()"},
  };
  for (const auto& [field, check] : fields) record[field] = Check(Optional(check));
  record["$other"] = Check("!newData.exists() || newData.val() == data.val()");
  // Lookups answer only the caller's own records: by their device, their account, or an
  // identity verified for them.
  std::string lookup =
      "auth != null && query.equalTo != null && query.startAt == null && query.endAt == null && ("
      "(query.orderByChild == 'DeviceId' && auth.deviceId != null && query.equalTo == auth.deviceId) || "
      "(query.orderByChild == 'UserId' && query.equalTo == auth.uid) || "
      "((query.orderByChild == 'FbId' || query.orderByChild == 'AppleId') && "
      "query.equalTo == root.child('VerifiedIdentities/' + auth.uid + '/' + query.orderByChild).val()))";
  return Rules{{".indexOn", {"DeviceId", "UserId", "FbId", "AppleId"}}, {".read", lookup}, {"$uid", record}};
}

// A leaderboard entry holds public fields only, each within bounds.
Rules Entry(const std::vector<std::pair<std::string, std::string>>& fields) {
  Rules entry = {{".write", Owner()}, {".validate", "!newData.exists() || newData.hasChildren()"}};
  for (const auto& [field, check] : fields) entry[field] = Check(Optional(check));
  entry["$other"] = Check("!newData.exists()");
  return entry;
}

Rules PlayerBoard(const RecordBounds& bounds) {
  long long combinedHigh = bounds.maxLevel + bounds.maxCoins / 100000 + 1;
  return Rules{{".read", "auth != null"},
               {".indexOn", "CombinedLevelCoins"},
               {"$uid", Entry({{"Username", Name(bounds)},
                               {"Level", WholeUpTo(bounds.maxLevel)},
                               {"Coins", NumberUpTo(bounds.maxCoins)},
                               {"CombinedLevelCoins", NumberUpTo(combinedHigh)},
                               {"PhotoURL", TextUpTo(2048)},
                               {"IsVIP", "newData.isBoolean()"}})}};
}

Rules LevelBoards(const RecordBounds& bounds) {
  constexpr long long kYearSeconds = 365LL * 24 * 3600;
  Rules entry = Entry({{"Username", Name(bounds)},
                       {"CompleteTime", NumberUpTo(kYearSeconds)},
                       {"CreatedAt", "newData.isNumber()"},
                       {"PhotoURL", TextUpTo(2048)}});
  return Rules{{".read", "auth != null"}, {"$level", {{".indexOn", "CompleteTime"}, {"$uid", entry}}}};
}

}  // namespace

std::string AccessRules::DefaultRulesText(const RecordBounds& bounds) {
  Rules own = {{"$uid", {{".read", Owner()}, {".write", Owner()}}}};
  Rules rules = {
      {"Users", PlayerRecords(bounds)},
      {"UserItems", own},
      {"Reports", {{"$uid", {{".write", Owner()}}}}},
      {"Messages", {{".read", "auth != null"}}},
      {"UserMessages", {{"$uid", {{".read", Owner()}}}}},
      {"CustomDialogs", {{".read", "auth != null"}}},
      {"UserLeaderboard", PlayerBoard(bounds)},
      {"VIPUserLeaderboard", PlayerBoard(bounds)},
      {"LevelLeaderboard", LevelBoards(bounds)},
  };
  return Rules{{"rules", rules}}.dump(2) + "\n";
}

}  // namespace server
