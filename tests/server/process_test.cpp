// Whole server processes: a crash in the middle of writes, and two processes over one
// PostgreSQL database.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "server_fixture.h"
#include "server_process.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Port 0 lets the system choose a free port, which the tests read back from the process. An empty
// store leaves that setting out. The streams are temporaries, closed at the end of their
// statements, so the files are complete before a server reads them.
std::string WriteSettings(const std::string& dir, const std::string& store) {
  std::ofstream(dir + "/admin.key") << TestServer::kAdminKey << "\n";
  json settings{{"listen", "127.0.0.1:0"}, {"dataDir", dir}, {"adminKeyFile", dir + "/admin.key"}, {"keepAliveSeconds", 1}};
  if (!store.empty()) settings["store"] = store;
  std::ofstream(dir + "/settings.json") << settings.dump();
  return dir + "/settings.json";
}

// Waits (within a generous bound) for the next event of a kind, skipping keep-alives.
bool AwaitEvent(EventStreamClient& stream, const std::string& kind, std::string* data) {
  std::string name;
  // Keep-alives arrive each second and would let Next succeed forever, so the total wait needs a
  // bound of its own.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && stream.Next(&name, data, 10000)) {
    if (name == kind) return true;
  }
  return false;
}

HeaderList Operator() { return {{"Authorization", std::string("Bearer ") + TestServer::kAdminKey}}; }

// Four writers note a key only after its 200 arrives, the server is killed under load, and a
// second process over the same data folder must still have every noted key.
TEST(ServerProcess, AcknowledgedWritesSurviveSigkill) {
  std::string dir = TempDir("crash");
  std::string settings = WriteSettings(dir, "");
  std::set<std::string> acknowledged;
  {
    ServerProcess process(settings);
    ASSERT_TRUE(process.Ok()) << process.Output();
    std::mutex mutex;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
      writers.emplace_back([&, w] {
        HttpClient client("127.0.0.1", process.Port(), 5000);
        for (int i = 0; !stop && i < 100000; ++i) {
          // The writer's number is part of the key, as in w2_17, so no two writers share a key and
          // each acknowledged write can be looked up on its own.
          std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
          auto result = client.Send("PUT", "/Load/" + key + ".json", json{{"n", i}, {"w", w}}.dump(), Operator());
          if (result.status != 200) break;  // the server is gone
          // Taken only after the answer has come, so the writers wait for each other while noting
          // a key but not while sending.
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.insert(key);
        }
      });
    }
    // Let writes flow, then kill the server while they are in flight.
    auto enough = [&] {
      std::lock_guard<std::mutex> lock(mutex);
      return acknowledged.size() >= 300;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!enough() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(enough()) << "the server did not acknowledge 300 writes within 30 s";
    // SIGKILL cannot be caught, so no shutdown code gets to flush anything. stop is set only
    // afterwards, which keeps the writers sending up to the kill.
    process.Kill(SIGKILL);
    stop = true;
    // After the join no thread touches acknowledged any more, so the rest of the test reads it
    // without the lock.
    for (auto& writer : writers) writer.join();
  }
  ServerProcess restarted(settings);
  ASSERT_TRUE(restarted.Ok()) << restarted.Output();
  HttpClient client("127.0.0.1", restarted.Port());
  auto stored = json::parse(client.Send("GET", "/Load.json?shallow=true", "", Operator()).body);
  size_t missing = 0;
  // Checked in one direction only. A write may have been stored while its answer was lost in the
  // kill, so extra keys are no failure.
  for (const auto& key : acknowledged) missing += stored.contains(key) ? 0 : 1;
  EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged writes";
}

// Everything done through A must show at B: a sign-in, a write, a push and a revocation. The
// processes have separate data folders and share the database and the signing key.
TEST(ServerProcess, TwoProcessesShareOnePostgresDatabase) {
  std::string store = PostgresOrFail();
  ASSERT_FALSE(store.empty());
  std::string dirA = TempDir("procA"), dirB = TempDir("procB");
  std::string settingsA = WriteSettings(dirA, store);
  // Both processes must sign tokens with one key.
  std::filesystem::copy_file(dirA + "/admin.key", dirB + "/admin.key", std::filesystem::copy_options::overwrite_existing);
  ServerProcess a(settingsA);
  ASSERT_TRUE(a.Ok()) << a.Output();
  // The order matters: signing.key is copied once A is up and before B starts, so that B finds A's
  // key in its folder.
  std::filesystem::copy_file(dirA + "/signing.key", dirB + "/signing.key");
  ServerProcess b(WriteSettings(dirB, store));
  ASSERT_TRUE(b.Ok()) << b.Output();
  HttpClient clientA("127.0.0.1", a.Port()), clientB("127.0.0.1", b.Port());

  auto signUp = json::parse(clientA.Send("POST", "/v1/accounts:signUp", "{}").body);
  std::string token = signUp["idToken"];
  EXPECT_EQ(clientB.Send("GET", "/Messages.json?auth=" + token).status, 200) << "a token from A works at B";

  EventStreamClient stream;
  int status = 0;
  std::string error, name, data;
  ASSERT_TRUE(stream.Open("127.0.0.1", b.Port(), "/Messages.json?auth=" + token, &status, &error)) << error;
  // The first event carries the state at the time of opening. It has to be consumed here, or
  // AwaitEvent would take this put for A's write.
  ASSERT_TRUE(stream.Next(&name, &data, 10000));
  EXPECT_EQ(name, "put");
  ASSERT_EQ(clientA.Send("PUT", "/Messages/7.json", R"({"Title":"from A"})", Operator()).status, 200);
  EXPECT_EQ(clientB.Send("GET", "/Messages/7/Title.json", "", Operator()).body, "\"from A\"");
  ASSERT_TRUE(AwaitEvent(stream, "put", &data)) << "B streamed A's write";
  // The path is relative to the streamed node: a write to /Messages/7 appears as /7 on a stream of
  // /Messages.
  EXPECT_EQ(json::parse(data), json::parse(R"({"path":"/7","data":{"Title":"from A"}})"));

  std::string pushToken = json::parse(clientB.Send("POST", "/v1/push/register", "{}", {{"Authorization", "Bearer " + token}}).body)["token"];
  EventStreamClient device;
  ASSERT_TRUE(device.Open("127.0.0.1", b.Port(), "/v1/push/stream?token=" + pushToken, &status, &error)) << error;
  ASSERT_TRUE(device.Next(&name, &data, 10000));  // a keep-alive: the stream is attached
  json push{{"token", pushToken}, {"data", {{"coinsreward", "25"}}}};
  ASSERT_EQ(clientA.Send("POST", "/v1/push/send", push.dump(), Operator()).status, 200);
  ASSERT_TRUE(AwaitEvent(device, "message", &data)) << "a push sent through A reached a device streaming from B";
  EXPECT_EQ(json::parse(data), json::parse(R"({"data":{"coinsreward":"25"}})"));

  // A refresh token used twice at A revokes its family at B as well.
  json refresh{{"grant_type", "refresh_token"}, {"refresh_token", signUp["refreshToken"]}};
  // The first use is a normal refresh and succeeds; sending the same token again is the reuse that
  // must be refused.
  ASSERT_EQ(clientA.Send("POST", "/v1/token", refresh.dump()).status, 200);
  ASSERT_EQ(clientA.Send("POST", "/v1/token", refresh.dump()).status, 400);
  int status401 = 0;
  // The revocation may take a moment to reach B, so the test asks up to 100 times, 50 ms apart,
  // about 5 seconds in all, and stops at the first 401.
  for (int i = 0; i < 100 && status401 != 401; ++i) {
    status401 = clientB.Send("GET", "/Messages.json?auth=" + token).status;
    if (status401 != 401) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status401, 401) << "B refuses the revoked family's id token";
}

}  // namespace
}  // namespace server::testing
