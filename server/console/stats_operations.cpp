// The game's numbers as charts: each answers a table (columns and rows) that the console draws
// and exports as CSV, read from the folded tables of stats_rollup.h.
#include <cmath>

#include "server/auth/token_service.h"
#include "server/console/console_store.h"
#include "server/console/stats_rollup.h"

namespace server::console {

namespace {

constexpr int kFoldPerRead = 20000;

struct Table {
  json columns = json::array();
  json rows = json::array();
};

// Keys must be decimal numbers, since std::stoll throws on other text; the day and level tables
// meet this. The integer map keeps the rows in number order, which PerLevel uses to find the
// highest level.
std::map<int64_t, json> ReadRows(ServerContext& context, const char* ns) {
  std::map<int64_t, json> rows;
  auto txn = context.store->BeginRead();
  for (const auto& [key, value] : txn->KvList(ns)) rows[std::stoll(key)] = json::parse(value);
  return rows;
}

double Field(const json& row, const char* name) { return row.value(name, 0.0); }
double Rounded(double value, int digits) { return std::round(value * std::pow(10, digits)) / std::pow(10, digits); }
double Percent(double part, double whole) { return whole > 0 ? Rounded(100 * part / whole, 1) : 0; }

// The last `days` days up to today, every day present (a quiet day shows zeros).
template <class RowFn>
Table Daily(ServerContext& context, int days, json columns, RowFn row) {
  Table table;
  table.columns = std::move(columns);
  auto rows = ReadRows(context, "stats.day");
  int64_t today = NowMillis() / 86400000;
  // Both ends count: with days = 1 the loop runs for today alone, with 90 it starts 89 days back.
  // Days are UTC, as are the keys in stats.day.
  for (int64_t day = today - days + 1; day <= today; ++day) {
    auto it = rows.find(day);
    table.rows.push_back(row(DayText(day), it == rows.end() ? json::object() : it->second));
  }
  return table;
}

Table Players(ServerContext& context, int days) {
  return Daily(context, days, {"day", "new", "returning", "active"}, [](const std::string& day, const json& r) {
    return json{day, Field(r, "new"), Field(r, "returning"), Field(r, "active")};
  });
}

// d1 and d7 are stored on the row of the cohort's first day, not of the day the players came back,
// so one row holds all its numbers. 40 new players with 10 back on day 1 give 25%; day 7 stays 0
// until players of the cohort are seen on that day.
Table Retention(ServerContext& context, int days) {
  return Daily(context, days, {"cohort", "new", "day 1", "day 1 %", "day 7", "day 7 %"}, [](const std::string& day, const json& r) {
    double fresh = Field(r, "new");
    return json{day, fresh, Field(r, "d1"), Percent(Field(r, "d1"), fresh), Field(r, "d7"), Percent(Field(r, "d7"), fresh)};
  });
}

Table Coins(ServerContext& context, int days) {
  return Daily(context, days, {"day", "earned", "spent"}, [](const std::string& day, const json& r) {
    return json{day, Rounded(Field(r, "earned"), 1), Rounded(Field(r, "spent"), 1)};
  });
}

Table DailyAndFortune(ServerContext& context, int days) {
  return Daily(context, days, {"day", "daily levels", "daily players", "spins", "spinners"}, [](const std::string& day, const json& r) {
    return json{day, Field(r, "dailyStarts"), Field(r, "dailyPlayers"), Field(r, "spins"), Field(r, "spinPlayers")};
  });
}

// Levels 1 to the highest any player reached, every level present.
template <class RowFn>
Table PerLevel(ServerContext& context, json columns, RowFn row) {
  Table table;
  table.columns = std::move(columns);
  auto rows = ReadRows(context, "stats.level");
  int64_t highest = rows.empty() ? 0 : rows.rbegin()->first;
  json empty = json::object();
  for (int64_t level = 1; level <= highest; ++level) {
    auto it = rows.find(level);
    auto next = rows.find(level + 1);
    table.rows.push_back(row(level, it == rows.end() ? empty : it->second, next == rows.end() ? empty : next->second));
  }
  return table;
}

// Reach counts a player for each level up to the highest one, so the drop to the next level is the
// players whose furthest level is this one. With 120 reached at level 5 and 90 at level 6, 30
// stopped at 5, or 25%. At the last level everyone who reached it counts as stopped.
Table Funnel(ServerContext& context) {
  return PerLevel(context, {"level", "reached", "completed", "stopped here", "stopped %"}, [](int64_t level, const json& r, const json& next) {
    double stopped = std::max(0.0, Field(r, "reached") - Field(next, "reached"));
    return json{level, Field(r, "reached"), Field(r, "completed"), stopped, Percent(stopped, Field(r, "reached"))};
  });
}

Table Difficulty(ServerContext& context) {
  return PerLevel(context, {"level", "completions", "average seconds", "clues per win", "time-outs", "time-outs per win"},
                  [](int64_t level, const json& r, const json&) {
                    // Completions are counted per event, so a player who wins a level twice counts
                    // twice. per divides a sum by them: 10 clues over 4 wins give 2.5, and no wins
                    // give 0.
                    double wins = Field(r, "completed");
                    auto per = [&](double total) { return wins > 0 ? Rounded(total / wins, 2) : 0.0; };
                    return json{level, wins, per(Field(r, "timeSum")), per(Field(r, "clues")), Field(r, "timeouts"),
                                per(Field(r, "timeoutsBeforeWin"))};
                  });
}

std::string CsvField(const json& value) {
  // Only texts get the apostrophe; a number such as -3 stays a number. The apostrophe goes in
  // before the quoting below, so it ends up inside the quotes.
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  // A leading = + - @ would make a spreadsheet run the cell as a formula.
  if (!text.empty() && value.is_string() && std::string("=+-@").find(text[0]) != std::string::npos) text = "'" + text;
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Inside a quoted cell a quote is doubled: a"b becomes "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Csv(const Table& table) {
  std::string out;
  auto line = [&](const json& cells) {
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + CsvField(cells[i]);
    out += "\n";
  };
  line(table.columns);
  for (const auto& row : table.rows) line(row);
  return out;
}

OperationResult Chart(ServerContext& context, const Actor&, const OperationInput& input) {
  // A full batch means more events may wait, so folding goes on until one comes back short: 45000
  // waiting events take 20000, 20000 and 5000. Every call commits on its own, so batches already
  // done stay if a later one fails.
  while (FoldStats(context, kFoldPerRead) == kFoldPerRead) {
  }
  std::string chart = TextParam(input.params, "chart", 20);
  // days shapes only the daily charts; funnel and difficulty cover every folded event.
  int days = input.params.contains("days") ? static_cast<int>(WholeParam(input.params, "days", 1, 731)) : 90;
  Table table;
  if (chart == "players") table = Players(context, days);
  else if (chart == "retention") table = Retention(context, days);
  else if (chart == "funnel") table = Funnel(context);
  else if (chart == "difficulty") table = Difficulty(context);
  else if (chart == "coins") table = Coins(context, days);
  else if (chart == "daily") table = DailyAndFortune(context, days);
  else throw Refusal(400, "chart must be players, retention, funnel, difficulty, coins or daily");
  json body{{"chart", chart}, {"columns", table.columns}, {"rows", table.rows}, {"pending", PendingStats(context)}};
  if (FlagParam(input.params, "csv", false)) body["csv"] = Csv(table);
  return {200, body};
}

// ResetStats commits before the audit note is written, so a reset that throws leaves no note. No
// folding happens here: the tables fill again with the next chart read or fold.
OperationResult Rebuild(ServerContext& context, const Actor& actor, const OperationInput&) {
  ResetStats(context);
  WriteAudited(context, actor, [](DataReader&, std::vector<WriteOp>&) { return AuditNote{"stats.rebuild", "stats", nullptr, nullptr, ""}; });
  return {200, json{{"pending", PendingStats(context)}}};
}

}  // namespace

const OperationDef kStatsOperations[] = {{"stats.chart", Chart}, {"stats.rebuild", Rebuild}, {nullptr, nullptr}};

}  // namespace server::console
