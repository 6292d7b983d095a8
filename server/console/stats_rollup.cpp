/*
 * Turns the stored events into running counts per day, per level and per player. FoldStats takes
 * the events after the cursor, lets Fold add each one to cached rows, and writes rows and cursor
 * in one transaction, so the two cannot drift apart. The player rows are the memory that turns
 * events into counts of distinct players: first day, days seen, highest level.
 * AppendPlayerRecordEvents works at the other end and stores events that later folds count like
 * the game's own.
 */
#include "server/console/stats_rollup.h"

#include <cstdio>
#include <map>

#include "server/auth/token_service.h"

namespace server::console {

namespace {

using json = nlohmann::json;

constexpr int64_t kDayMs = 86400000;
constexpr int64_t kCommitLagMs = 5000;
constexpr int64_t kMaxLevel = 100000;

// A day's, a level's or a player's row, read once per fold and written back once.
class Rows {
 public:
  Rows(StoreTxn& txn, const char* ns) : txn_(txn), ns_(ns) {}
  // A key with no stored row starts as an empty object. The returned reference stays valid while
  // more rows are loaded, since std::map does not move its elements.
  json& At(const std::string& key) {
    auto it = rows_.find(key);
    if (it != rows_.end()) return it->second;
    auto text = txn_.KvGet(ns_, key);
    return rows_[key] = text ? json::parse(*text) : json::object();
  }
  void Add(const std::string& key, const char* field, double amount) {
    json& row = At(key);
    row[field] = row.value(field, 0.0) + amount;
  }
  void Save() {
    for (auto& [key, row] : rows_) txn_.KvPut(ns_, key, row.dump());
  }

 private:
  StoreTxn& txn_;
  const char* ns_;
  std::map<std::string, json> rows_;
};

struct Tables {
  explicit Tables(StoreTxn& txn) : days(txn, "stats.day"), levels(txn, "stats.level"), players(txn, "stats.player") {}
  Rows days, levels, players;
};

std::string LevelKey(int64_t level) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(level));
  return text;
}

// A parameter is an object that names its type: {"level_num": {"int": 12}} gives 12. A missing
// one, or a number sent as text, gives 0, which Reach and hasLevel treat as no level.
double Param(const json& event, const char* name) {
  const json params = event.value("params", json::object());
  if (!params.contains(name) || !params[name].is_object()) return 0;
  for (const char* kind : {"int", "double"})
    if (params[name].contains(kind) && params[name][kind].is_number()) return params[name][kind].get<double>();
  return 0;
}

// The device's time when it is believable, else the time the server received the event.
int64_t DayOf(const json& event, int64_t received) {
  double time = event.value("time", 0.0);
  // Believable is from 7 days before receipt to 1 day after. A missing time reads as 0, falls
  // outside and gives way to the receipt time.
  bool believable = time >= static_cast<double>(received - 7 * kDayMs) && time <= static_cast<double>(received + kDayMs);
  return (believable ? static_cast<int64_t>(time) : received) / kDayMs;
}

// bits is a hex text with four days per digit, lowest bit first: index 6 is bit 2 of the second
// digit, so setting it in an empty text gives 04. Past the end of the text nothing is set.
bool HasBit(const std::string& bits, int64_t index) {
  size_t at = static_cast<size_t>(index / 4);
  return at < bits.size() && ((std::stoi(bits.substr(at, 1), nullptr, 16) >> (index % 4)) & 1);
}

void SetBit(std::string& bits, int64_t index) {
  size_t at = static_cast<size_t>(index / 4);
  if (bits.size() <= at) bits.resize(at + 1, '0');
  int digit = std::stoi(bits.substr(at, 1), nullptr, 16) | (1 << (index % 4));
  bits[at] = "0123456789abcdef"[digit];
}

// A player seen on `day`: new on the first day, returning on later ones; a player of the day-d
// cohort seen on day d+1 or d+7 counts for that cohort's retention.
void CountActive(Tables& t, json& player, int64_t day) {
  if (!player.contains("f")) {
    player["f"] = day;
    player["a"] = "";
    t.days.Add(DayKey(day), "new", 1);
  }
  int64_t first = player["f"].get<int64_t>();
  // An event dated before the first day is taken as day 0, whose bit is already set, so it adds
  // nothing. With first day 100 and an event on day 107, since is 7: day 107 gets active and
  // returning, day 100 gets d7.
  int64_t since = std::max<int64_t>(0, day - first);
  std::string bits = player["a"].get<std::string>();
  if (HasBit(bits, since)) return;
  SetBit(bits, since);
  player["a"] = bits;
  t.days.Add(DayKey(first + since), "active", 1);
  if (since > 0) t.days.Add(DayKey(first + since), "returning", 1);
  if (since == 1) t.days.Add(DayKey(first), "d1", 1);
  if (since == 7) t.days.Add(DayKey(first), "d7", 1);
}

void Reach(Tables& t, json& player, int64_t level) {
  if (level < 1 || level > kMaxLevel) return;
  int64_t highest = player.value("m", int64_t{0});
  // Skipped levels count as reached: going from highest 3 to level 6 adds one each to 4, 5 and 6.
  // Playing a lower level again adds nothing.
  for (int64_t l = highest + 1; l <= level; ++l) t.levels.Add(LevelKey(l), "reached", 1);
  if (level > highest) player["m"] = level;
}

// Counts a player once a day under `field`, remembering the last day under `mark`.
void OncePerDay(Tables& t, json& player, int64_t day, const char* mark, const char* field) {
  if (player.value(mark, int64_t{-1}) == day) return;
  player[mark] = day;
  t.days.Add(DayKey(day), field, 1);
}

void Fold(Tables& t, const json& event, int64_t received) {
  std::string uid = event.value("userId", "");
  if (uid.empty() || !event.value("name", json()).is_string()) return;
  std::string name = event["name"].get<std::string>();
  int64_t day = DayOf(event, received);
  json& player = t.players.At(uid);
  // Any event with a user and a name counts as activity, also one that no branch below handles.
  CountActive(t, player, day);
  auto level = static_cast<int64_t>(Param(event, "level_num"));
  std::string key = LevelKey(level);
  bool hasLevel = level >= 1 && level <= kMaxLevel;
  if (name == "level_start") {
    Reach(t, player, level);
  } else if (name == "level_end" && hasLevel) {
    // Repeated here so that a completed level counts as reached even when no level_start was
    // folded for it.
    Reach(t, player, level);
    t.levels.Add(key, "completed", 1);
    t.levels.Add(key, "timeSum", Param(event, "complete_time"));
    t.levels.Add(key, "timeoutsBeforeWin", Param(event, "question_wrong_times"));
  } else if (name == "time_level_failed" && hasLevel) {
    t.levels.Add(key, "timeouts", 1);
  } else if (name == "use_clue" && hasLevel) {
    t.levels.Add(key, "clues", 1);
  } else if (name == "fortune_spin") {
    t.days.Add(DayKey(day), "spins", 1);
    OncePerDay(t, player, day, "s", "spinPlayers");
  } else if (name == "coins_changed") {
    double delta = Param(event, "delta");
    t.days.Add(DayKey(day), delta >= 0 ? "earned" : "spent", delta >= 0 ? delta : -delta);
  } else if (name == "daily_level_started") {
    t.days.Add(DayKey(day), "dailyStarts", 1);
    OncePerDay(t, player, day, "d", "dailyPlayers");
  }
}

int64_t Cursor(StoreTxn& txn) {
  auto text = txn.KvGet("stats", "cursor");
  return text ? std::stoll(*text) : 0;
}

}  // namespace

std::string DayKey(int64_t day) { return LevelKey(day); }

std::string DayText(int64_t day) {
  // Civil date from a day number (Howard Hinnant's algorithm).
  int64_t z = day + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  // Years run from March, so the leap day comes last. Day 0 gives doe 135080, yoe 369, doy 306 and
  // mp 10, hence 1970-01-01.
  int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
  char text[16];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d));
  return text;
}

int FoldStats(ServerContext& context, int maxEvents) {
  int64_t newest = context.store->OrdersCommits() ? INT64_MAX : NowMillis() - kCommitLagMs;
  auto txn = context.store->BeginWrite("~stats");
  int64_t cursor = Cursor(*txn);
  std::vector<StoredEvent> events = txn->EventList(cursor, maxEvents);
  Tables tables(*txn);
  int folded = 0;
  for (const StoredEvent& stored : events) {
    // Stops instead of skipping: the cursor is a single id, so going on would leave this event
    // behind it for good.
    if (stored.received > newest) break;
    json event = json::parse(stored.body, nullptr, false);
    // A body that is not JSON parses to a discarded value and is not folded, but the cursor still
    // moves past it, so it cannot hold up the events behind it.
    if (event.is_object()) Fold(tables, event, stored.received);
    cursor = stored.id;
    ++folded;
  }
  if (folded == 0) return 0;
  tables.days.Save();
  tables.levels.Save();
  tables.players.Save();
  txn->KvPut("stats", "cursor", std::to_string(cursor));
  txn->Commit();
  return folded;
}

int64_t PendingStats(ServerContext& context) {
  auto txn = context.store->BeginRead();
  int64_t cursor = Cursor(*txn);
  // Reads at most 10001 events, so that answer means more than 10000.
  auto next = txn->EventList(cursor, 10001);
  return static_cast<int64_t>(next.size());
}

// Tables and cursor must go in the same transaction: clearing only the tables would lose the old
// counts, clearing only the cursor would count old events twice.
void ResetStats(ServerContext& context) {
  auto txn = context.store->BeginWrite("~stats");
  for (const char* ns : {"stats.day", "stats.level", "stats.player"}) {
    for (const auto& [key, value] : txn->KvList(ns)) txn->KvDelete(ns, key);
  }
  txn->KvDelete("stats", "cursor");
  txn->Commit();
}

void AppendPlayerRecordEvents(StoreTxn& txn, const std::string& userId, const json& before, const json& after) {
  auto number = [](const json& record, const char* field) {
    return record.is_object() && record.contains(field) && record[field].is_number() ? record[field].get<double>() : 0.0;
  };
  int64_t now = NowMillis();
  // A missing field reads as 0. Coins going from 50 to 20 give -30, which Fold later adds as 30
  // spent.
  double delta = number(after, "Coins") - number(before, "Coins");
  // A new record's starting coins are not earnings.
  if (before.is_object() && after.is_object() && delta != 0)
    txn.EventAppend(now, json{{"service", "server"}, {"name", "coins_changed"}, {"time", now}, {"userId", userId},
                              {"params", {{"delta", {{"double", delta}}}}}}
                             .dump());
  if (number(after, "DailyLevelTime") > number(before, "DailyLevelTime"))
    txn.EventAppend(now, json{{"service", "server"}, {"name", "daily_level_started"}, {"time", now}, {"userId", userId}}.dump());
}

}  // namespace server::console
