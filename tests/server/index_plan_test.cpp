// Ordered queries are range scans of a database index on both stores, not scans of the
// collection: the query plans say so.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <pqxx/pqxx>

#include "server_fixture.h"

namespace server::testing {
namespace {

void FillLeaderboard(TestServer& server) {
  nlohmann::json board = nlohmann::json::object();
  for (int i = 0; i < 3000; ++i) board["u" + std::to_string(i)] = {{"CombinedLevelCoins", i * 1.5}};
  ASSERT_EQ(server.Admin("PUT", "/UserLeaderboard.json", board.dump()).status, 200);
}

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
  std::string plan;
  while (sqlite3_step(stmt) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)) + std::string("\n");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_NE(plan.find("idx_order"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "no sort outside the index: " << plan;
}

TEST(IndexPlan, PostgresServesPagesFromTheIndex) {
  TestServer server(StoreKind::kPostgres);
  ASSERT_TRUE(server.Ok());
  FillLeaderboard(server);
  pqxx::connection conn(server.StoreSpec());
  pqxx::nontransaction txn(conn);
  txn.exec("ANALYZE idx");
  std::string plan;
  for (const auto& row : txn.exec(std::string("EXPLAIN ") + kPageQuery)) plan += row[0].as<std::string>() + "\n";
  EXPECT_NE(plan.find("Index"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
}

}  // namespace
}  // namespace server::testing
