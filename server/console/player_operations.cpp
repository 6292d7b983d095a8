// Players: finding a player by name or by one of the ids the game looks players up by (always
// through an index), the player's whole story, blocking, and grants of coins, spins and VIP.
#include "server/app/change_hub.h"
#include "server/console/console_store.h"

namespace server::console {

namespace {

// Limits each query as well as the merged list that Find returns.
constexpr int kFoundAtMost = 50;
// Limits how many leaderboard reads a single Get can make, whatever level the record claims.
constexpr int kLevelTimesAtMost = 2000;

struct Lookup {
  const char* by;
  const char* child;
};
// Pairs the word an operator gives in "by" with the field that is searched. With "any" the fields
// are tried in this order.
const Lookup kLookups[] = {{"userId", "UserId"}, {"deviceId", "DeviceId"}, {"fbId", "FbId"}, {"appleId", "AppleId"}};

// A field the record lacks is given as null, so every row has the same set of keys.
json Summary(const std::string& key, const json& record) {
  json out{{"userId", key}};
  for (const char* field : {"Username", "DeviceId", "FbId", "AppleId", "Coins", "CurrentLevel", "IsVIP", "BlockUser"})
    out[field] = record.is_object() && record.contains(field) ? record[field] : json(nullptr);
  return out;
}

// Adds the players of one query to the shared list. With "any" one player can match several
// lookups, so a user id already listed is skipped. The scan is short because the list stops at
// kFoundAtMost.
void Collect(ServerContext& context, const QuerySpec& spec, json& found) {
  for (auto& [key, record] : QueryChildren(context, "Users", spec)) {
    bool seen = false;
    for (const auto& item : found) seen = seen || item["userId"] == key;
    if (!seen && found.size() < kFoundAtMost) found.push_back(Summary(key, record));
  }
}

// Names match from their start, as typed (byte order, so letter case counts).
QuerySpec NamePrefix(const std::string& prefix) {
  QuerySpec spec = OrderedBy("Username", kFoundAtMost, 0);
  spec.startAt = JsonText(prefix);
  // The four bytes are U+10FFFF, the highest code point, in UTF-8. The range for "An" runs from
  // "An" to "An" followed by that character, which takes in "Anna" but neither "Ao" nor "anna".
  spec.endAt = JsonText(prefix + "\xF4\x8F\xBF\xBF");
  return spec;
}

QuerySpec Exactly(const char* child, const std::string& value) {
  QuerySpec spec = OrderedBy(child, kFoundAtMost, 0);
  spec.equalTo = JsonText(value);
  return spec;
}

OperationResult Find(ServerContext& context, const Actor&, const OperationInput& input) {
  std::string by = TextParam(input.params, "by", 20, false);
  if (by.empty()) by = "any";
  std::string q = TextParam(input.params, "q", 256);
  json found = json::array();
  // Tells an unknown "by" from a search without results; both would otherwise answer an empty
  // list.
  bool known = false;
  for (const Lookup& lookup : kLookups) {
    if (by != lookup.by && by != "any") continue;
    known = true;
    Collect(context, Exactly(lookup.child, q), found);
  }
  // Names are searched after the ids, so exact id matches take their places in the limited list
  // first.
  if (by == "name" || by == "any") {
    known = true;
    Collect(context, NamePrefix(q), found);
  }
  if (!known) throw Refusal(400, "by must be one of any, name, userId, deviceId, fbId, appleId");
  return {200, json{{"players", found}}};
}

// Shared by reading and writing operations. Inside a write callback the refusal it throws comes
// before any operation is queued.
json RecordOf(DataReader& current, const std::string& userId) {
  json record = current.ValueAt({"Users", userId});
  if (!record.is_object()) throw Refusal(404, "No player with user id " + userId);
  return record;
}

OperationResult Get(ServerContext& context, const Actor&, const OperationInput& input) {
  std::string userId = KeyParam(input.params, "userId");
  StoreReader current(*context.store);
  json record = RecordOf(current, userId);
  json times = json::array();
  // Looks one level past CurrentLevel: a player at level 7 gets levels 1 to 8 checked, and a
  // record without the field gets level 1 only. Levels without an entry are skipped.
  int upTo = record.value("CurrentLevel", 0) + 1;
  for (int level = 1; level <= std::min(upTo, kLevelTimesAtMost); ++level) {
    json entry = current.ValueAt({"LevelLeaderboard", std::to_string(level), userId});
    if (entry.is_object()) times.push_back(json{{"level", level}, {"CompleteTime", entry["CompleteTime"]}, {"CreatedAt", entry["CreatedAt"]}});
  }
  json report = current.ValueAt({"Reports", userId});
  if (report.is_object()) report.erase("DBUser");  // the record is shown above
  return {200, json{{"userId", userId},
                    {"record", record},
                    {"upgrades", current.ValueAt({"UserItems", userId})},
                    {"levelTimes", times},
                    {"report", report}}};
}

// The player's device adopts a record whose UpdateUser is set at its next sign-in or save.
void ChangeRecord(ServerContext& context, const Actor& actor, const std::string& action, const std::string& userId,
                  const std::string& reason, const std::function<json(const json& record)>& change) {
  WriteAudited(context, actor, [&](DataReader& current, std::vector<WriteOp>& ops) {
    json record = RecordOf(current, userId);
    // `change` sees the record as read inside this write, so a grant adds to the current balance
    // and not to one read earlier. It returns only the fields to alter, and may throw a Refusal to
    // stop the change.
    json changed = change(record);
    json before = json::object();
    json after = json::object();
    // Collects the audit view field by field: with Coins going from 120 to 150, before is
    // {"Coins": 120} and after is {"Coins": 150}. The old value must be taken before the record is
    // overwritten in the same pass.
    for (auto& [field, value] : changed.items()) {
      before[field] = record.contains(field) ? record[field] : json(nullptr);
      after[field] = value;
      record[field] = value;
    }
    // Set after the loop, so it is stored with the record but does not show up in the audit entry.
    // Without it the device would not take over the change.
    record["UpdateUser"] = true;
    // The full record is written back, which keeps the fields that `change` did not name.
    ops.push_back(WriteOp{{"Users", userId}, record});
    return AuditNote{action, "Users/" + userId, before, after, reason};
  });
}

OperationResult Block(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string userId = KeyParam(input.params, "userId");
  bool blocked = FlagParam(input.params, "blocked", true);
  std::string reason = TextParam(input.params, "reason", 500, false);
  // Blocking and unblocking share this path and differ only in the stored value and the action
  // name in the audit log.
  ChangeRecord(context, actor, blocked ? "players.block" : "players.unblock", userId, reason,
               [&](const json&) { return json{{"BlockUser", blocked}}; });
  return {200, json{{"userId", userId}, {"BlockUser", blocked}}};
}

OperationResult Grant(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string userId = KeyParam(input.params, "userId");
  std::string reason = TextParam(input.params, "reason", 500);
  bool hasCoins = input.params.contains("coins");
  bool hasVip = input.params.contains("vip");
  // Equal flags mean both were given or neither was. Presence is what counts: "vip": false is a
  // valid request and takes VIP away.
  if (hasCoins == hasVip) throw Refusal(400, "give either coins or vip");
  json granted;
  // `granted` is set from inside the callback, because the new balance is known only once the
  // record has been read, and it is answered afterwards.
  ChangeRecord(context, actor, hasCoins ? "players.grantCoins" : "players.grantVip", userId, reason, [&](const json& record) {
    if (hasVip) return granted = json{{"IsVIP", FlagParam(input.params, "vip", true)}};
    int64_t coins = WholeParam(input.params, "coins", -1000000, 1000000);
    if (coins == 0) throw Refusal(400, "coins must not be 0");
    // A negative amount takes coins away, but not below zero: with 200 coins, -200 leaves 0 and
    // -250 is refused. A record without Coins counts as 0.
    double balance = record.value("Coins", 0.0) + static_cast<double>(coins);
    if (balance < 0) throw Refusal(400, "the player has only " + record["Coins"].dump() + " coins");
    return granted = json{{"Coins", balance}};
  });
  // Added after the change, so the user id does not end up among the written fields.
  granted["userId"] = userId;
  return {200, granted};
}

// Spins live on the device, so they travel as a push message to the player's streaming devices.
OperationResult SendSpins(ServerContext& context, const Actor& actor, const OperationInput& input) {
  std::string userId = KeyParam(input.params, "userId");
  int64_t spins = WholeParam(input.params, "spins", 1, 1000);
  std::string reason = TextParam(input.params, "reason", 500);
  // Checked before sending, so an unknown player answers 404 and is not mistaken for one whose
  // devices are offline.
  if (!context.db->Get({"Users", userId}).is_object()) throw Refusal(404, "No player with user id " + userId);
  // The number is sent as text because push data holds text values: 25 spins travel as "25".
  int reached = context.push->Send(PushTarget{PushTarget::Kind::kUser, userId}, json{{"spinsreward", std::to_string(spins)}});
  // Nothing is kept for later delivery, so the operator has to try again. The audit entry is
  // written only when at least one device was reached.
  if (reached == 0) throw Refusal(409, "No device of this player is connected now: the spins were not sent");
  WriteAudited(context, actor, [&](DataReader&, std::vector<WriteOp>&) {
    return AuditNote{"players.sendSpins", "Users/" + userId, nullptr, json{{"spins", spins}, {"devices", reached}}, reason};
  });
  return {200, json{{"userId", userId}, {"spins", spins}, {"devices", reached}}};
}

}  // namespace

const OperationDef kPlayerOperations[] = {
    {"players.find", Find}, {"players.get", Get}, {"players.block", Block},
    {"players.grant", Grant}, {"players.sendSpins", SendSpins}, {nullptr, nullptr}};

}  // namespace server::console
