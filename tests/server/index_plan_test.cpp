// Ordered queries are range scans of a database index on both stores, not scans of the
// collection: the query plans say so.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "server_fixture.h"

namespace server::testing {
namespace {

// Stores 3000 players with coins 0, 1.5, 3 and so on up to 4498.5 (u2999), so the 900.0 bound in
// kPageQuery falls inside the board, at u600. A failed ASSERT here leaves only this helper; the
// calling test goes on.
void FillLeaderboard(TestServer& server) {
  nlohmann::json board = nlohmann::json::object();
  for (int i = 0; i < 3000; ++i) board["u" + std::to_string(i)] = {{"CombinedLevelCoins", i * 1.5}};
  ASSERT_EQ(server.Admin("PUT", "/UserLeaderboard.json", board.dump()).status, 200);
}

// A later page of the board. The row comparison goes column by column, vtype first, then vnum,
// then vstr, which is the order of the sort, so one index range can serve both. The bound is
// inclusive: with FillLeaderboard's data the six rows run from u600 (900.0) down to u595 (892.5).
const char* kPageQuery =
    "SELECT key FROM idx WHERE coll = '/UserLeaderboard' AND child = 'CombinedLevelCoins' "
    "AND (vtype, vnum, vstr) <= (3, 900.0, '') ORDER BY vtype DESC, vnum DESC, vstr DESC, key DESC LIMIT 6";

TEST(IndexPlan, SqliteServesPagesFromTheIndex) {
  TestServer server(StoreKind::kSqlite);
  ASSERT_TRUE(server.Ok());
  FillLeaderboard(server);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((server.DataDir() + "/db.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + kPageQuery).c_str(), -1, &stmt, nullptr), SQLITE_OK);
  // EXPLAIN QUERY PLAN returns one row for each step of the plan and does not run the query;
  // column 3 holds the readable text of the step.
  std::string plan;
  while (sqlite3_step(stmt) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)) + std::string("\n");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_NE(plan.find("idx_order"), std::string::npos) << plan;
  // SQLite reports USE TEMP B-TREE when it has to sort rows itself, so its absence means that the
  // index already delivers them in order.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "no sort outside the index: " << plan;
}

TEST(IndexPlan, PostgresServesPagesFromTheIndex) {
  TestServer server(StoreKind::kPostgres);
  ASSERT_TRUE(server.Ok());
  FillLeaderboard(server);
  pqxx::connection conn(server.StoreSpec());
  pqxx::nontransaction txn(conn);
  // The planner chooses by table statistics. Gathering them right after the bulk load keeps the
  // plan from resting on default estimates.
  txn.exec("ANALYZE idx");
  std::string plan;
  for (const auto& row : txn.exec(std::string("EXPLAIN ") + kPageQuery)) plan += row[0].as<std::string>() + "\n";
  // Matches any kind of index scan, including a bitmap one; the test over all pages below asks for
  // an index-only scan and also rules out a sort.
  EXPECT_NE(plan.find("Index"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
}

// --- the boards the leaderboard dialog pages through, at the scale of a live game

constexpr int kPlayers = 100000;
constexpr int kTimes = 10000;
constexpr int kLevel = 7;
constexpr int kPages = 10;  // the dialog's first page and nine more, up to 50 entries

// Spreads the players over 0 to just under 2000. Fifty players share each whole part, but 7919 has
// no common factor with 100000, so the fractions all differ and no two values tie. For i = 2001
// the product is 15845919, the fraction 0.45919 and the result 1.45919. The largest product, about
// 792 million, still fits an int.
double Combined(int i) { return (i * 7919 % 100000) / 100000.0 + i % 2000; }

// Fills both boards with one PUT each, so the rows that the plans are made for come from the
// server's own write path.
void FillBoards(TestServer& server) {
  nlohmann::json board = nlohmann::json::object();
  // The plans depend on the index alone: each entry holds its ordering child only.
  for (int i = 0; i < kPlayers; ++i) board["u" + std::to_string(i)] = {{"CombinedLevelCoins", Combined(i)}};
  ASSERT_EQ(server.Admin("PUT", "/UserLeaderboard.json", board.dump()).status, 200);
  nlohmann::json times = nlohmann::json::object();
  // Times run from 5.00 to 94.99 seconds: i = 250 gives 9250 % 9000 = 250, so 7.5. The pattern
  // repeats after 9000 entries, so the last 1000 tie with the first 1000 and only the key orders
  // them.
  for (int i = 0; i < kTimes; ++i) times["u" + std::to_string(i)] = {{"CompleteTime", 5 + (i * 37 % 9000) / 100.0}};
  ASSERT_EQ(server.Admin("PUT", "/LevelLeaderboard/" + std::to_string(kLevel) + ".json", times.dump()).status, 200);
}

// Every query the dialog's pages make: the first page of the player board, each later page
// ending at the position the one before reached, and the first page of the level board.
std::vector<std::string> PageQueries() {
  std::vector<double> values;
  for (int i = 0; i < kPlayers; ++i) values.push_back(Combined(i));
  // Sorting through reverse iterators puts the highest value first, the order in which the board
  // is paged.
  std::sort(values.rbegin(), values.rend());
  const std::string board = "SELECT key FROM idx WHERE coll = '/UserLeaderboard' AND child = 'CombinedLevelCoins'";
  const std::string descending = " ORDER BY vtype DESC, vnum DESC, vstr DESC, key DESC";
  std::vector<std::string> queries = {board + descending + " LIMIT 5"};
  // Page 1 starts at values[4], the fifth highest, and page 9 at values[44]. The bound includes
  // the entry that ended the page before, so LIMIT 6 returns that one again and five new ones.
  for (int page = 1; page < kPages; ++page)
    queries.push_back(board + " AND (vtype, vnum, vstr) <= (3, " + std::to_string(values[page * 5 - 1]) + ", '')" +
                      descending + " LIMIT 6");
  // The level board runs upwards, shortest time first, so this is the one query that walks the
  // index forwards.
  queries.push_back("SELECT key FROM idx WHERE coll = '/LevelLeaderboard/" + std::to_string(kLevel) +
                    "' AND child = 'CompleteTime' ORDER BY vtype, vnum, vstr, key LIMIT 5");
  return queries;
}

// Stricter than the single-page test: a covering index means that SQLite answers from idx_order
// alone, without visiting the table for the key. It covers eleven queries, ten of the player board
// and one of the level board.
TEST(IndexPlan, EveryPageOfTheBoardsIsARangeOfTheIndexOnSqlite) {
  TestServer server(StoreKind::kSqlite);
  ASSERT_TRUE(server.Ok());
  FillBoards(server);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((server.DataDir() + "/db.sqlite").c_str(), &db), SQLITE_OK);
  for (const std::string& query : PageQueries()) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + query).c_str(), -1, &stmt, nullptr), SQLITE_OK) << query;
    std::string plan;
    while (sqlite3_step(stmt) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)) + std::string("\n");
    // Each statement is finalized inside the loop because sqlite3_close refuses to close a
    // connection that still has open statements.
    sqlite3_finalize(stmt);
    EXPECT_NE(plan.find("USING COVERING INDEX idx_order"), std::string::npos) << query << "\n" << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "no sort outside the index: " << query << "\n" << plan;
  }
  sqlite3_close(db);
}

// The same eleven queries on PostgreSQL. A plan must read the index only, with no sort step and no
// sequential scan; the query is printed with the plan, as a failure may concern one page only.
TEST(IndexPlan, EveryPageOfTheBoardsIsARangeOfTheIndexOnPostgres) {
  TestServer server(StoreKind::kPostgres);
  ASSERT_TRUE(server.Ok());
  FillBoards(server);
  pqxx::connection conn(server.StoreSpec());
  pqxx::nontransaction txn(conn);
  txn.exec("ANALYZE idx");
  for (const std::string& query : PageQueries()) {
    std::string plan;
    for (const auto& row : txn.exec("EXPLAIN " + query)) plan += row[0].as<std::string>() + "\n";
    EXPECT_NE(plan.find("Index Only Scan"), std::string::npos) << query << "\n" << plan;
    EXPECT_EQ(plan.find("Sort"), std::string::npos) << query << "\n" << plan;
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << query << "\n" << plan;
  }
}

}  // namespace
}  // namespace server::testing
