// The server over a PostgreSQL that goes away and comes back: while it is away every answer
// that needs it is 503 with Retry-After, quickly (a change is acknowledged only once committed);
// afterwards the same process carries on, and its change listener listens again, so streams
// catch up on what they may have missed and hear changes made by other processes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "pg_cluster.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

HeaderList Operator() { return {{"Authorization", std::string("Bearer ") + TestServer::kAdminKey}}; }

// Writes `body` at `target` until the server takes it, within a bound; the status it ended on.
int WriteWhenBack(HttpClient& client, const std::string& target, const std::string& body) {
  auto deadline = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    int status = client.Send("PUT", target, body, Operator()).status;
    if (status != 503 || Clock::now() > deadline) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The next event other than a keep-alive, within a bound.
bool NextChange(EventStreamClient& stream, std::string* name, json* data) {
  std::string text;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline && stream.Next(name, &text, 10000)) {
    if (*name == "keep-alive") continue;
    *data = json::parse(text, nullptr, false);
    return true;
  }
  return false;
}

// Each outage answers 503 with Retry-After to reads, writes and the health check, without
// waiting out a timeout.
void ExpectRefused(HttpClient& client, const std::string& when) {
  auto started = Clock::now();
  auto write = client.Send("PUT", "/Messages/two.json", R"({"Title":"during"})", Operator());
  EXPECT_EQ(write.status, 503) << when << ": " << write.error << write.body;
  EXPECT_EQ(write.headers["retry-after"], "1") << when;
  EXPECT_EQ(client.Send("GET", "/Messages.json", "", Operator()).status, 503) << when;
  EXPECT_EQ(client.Get("/healthz").status, 503) << when;
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5)) << when << ": refusals came slowly";
}

TEST(DatabaseOutage, RefusedWhileAwayThenStreamsCatchUp) {
  PrivatePostgres pg;
  ASSERT_TRUE(pg.Ok()) << pg.Error();
  TestServer a(StoreKind::kPostgres, pg.Connection());
  TestServer b(StoreKind::kPostgres, pg.Connection());  // another process, as far as notices go
  ASSERT_TRUE(a.Ok() && b.Ok());
  HttpClient clientA("127.0.0.1", a.Port(), 10000), clientB("127.0.0.1", b.Port(), 10000);
  ASSERT_EQ(clientA.Send("PUT", "/Messages/one.json", R"({"Title":"before"})", Operator()).status, 200);
  EventStreamClient stream;
  int status = 0;
  std::string error, name;
  json data;
  ASSERT_TRUE(stream.Open("127.0.0.1", a.Port(), std::string("/Messages.json?auth=") + TestServer::kAdminKey, &status, &error)) << error;
  ASSERT_TRUE(NextChange(stream, &name, &data));
  ASSERT_EQ(name, "put");

  ASSERT_TRUE(pg.Stop());
  ExpectRefused(clientA, "database stopped");
  ASSERT_TRUE(pg.Start());
  EXPECT_EQ(WriteWhenBack(clientA, "/Messages/two.json", R"({"Title":"after"})"), 200);
  EXPECT_EQ(Json(a.Admin("GET", "/Messages/two/Title.json")), "after");

  // The listener is back: the stream got the node again whole (its own write came as /two).
  bool resynced = false;
  while (!resynced && NextChange(stream, &name, &data)) resynced = name == "put" && data["path"] == "/";
  ASSERT_TRUE(resynced) << "no whole-node put after the database came back";
  EXPECT_EQ(data["data"]["one"]["Title"], "before") << data.dump();
  // ...and hears what another process writes now.
  EXPECT_EQ(WriteWhenBack(clientB, "/Messages/three.json", R"({"Title":"from b"})"), 200);
  bool heard = false;
  while (!heard && NextChange(stream, &name, &data)) heard = data["path"] == "/three";
  ASSERT_TRUE(heard) << "a change made through another process after the outage was not streamed";
  EXPECT_EQ(data["data"], json::parse(R"({"Title":"from b"})"));
}

// A member made read-only (as a primary is when a failover demotes it) refuses writes with 503,
// and the server takes writes again once a member does, without a restart.
TEST(DatabaseOutage, ReadOnlyMemberRefusesWritesUntilOneTakesThem) {
  PrivatePostgres pg;
  ASSERT_TRUE(pg.Ok()) << pg.Error();
  TestServer server(StoreKind::kPostgres, pg.Connection() + " target_session_attrs=read-write");
  ASSERT_TRUE(server.Ok());
  HttpClient client("127.0.0.1", server.Port(), 10000);
  ASSERT_EQ(client.Send("PUT", "/Messages/one.json", R"({"Title":"before"})", Operator()).status, 200);

  ASSERT_TRUE(pg.Sql("ALTER SYSTEM SET default_transaction_read_only = on")) << pg.Error();
  ASSERT_TRUE(pg.Sql("SELECT pg_reload_conf()")) << pg.Error();
  // The pooled connections see the setting once the reload has reached them.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto write = client.Send("PUT", "/Messages/nine.json", R"({"Title":"refused"})", Operator());
  EXPECT_EQ(write.status, 503) << write.body;
  EXPECT_EQ(write.headers["retry-after"], "1");

  ASSERT_TRUE(pg.Sql("ALTER SYSTEM RESET default_transaction_read_only")) << pg.Error();
  ASSERT_TRUE(pg.Sql("SELECT pg_reload_conf()")) << pg.Error();
  EXPECT_EQ(WriteWhenBack(client, "/Messages/two.json", R"({"Title":"after"})"), 200);
  EXPECT_EQ(Json(server.Admin("GET", "/Messages/two/Title.json")), "after");
  EXPECT_EQ(Json(server.Admin("GET", "/Messages/nine.json")), nullptr) << "a refused write was stored";
}

}  // namespace
}  // namespace server::testing
