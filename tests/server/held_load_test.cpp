// A thousand event streams held open while requests keep coming; every stream hears the
// change and no request fails. Counts and times are bounded; it stops by itself.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/app/change_hub.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Opens a thousand streams on one node and takes the initial put from each, then lets four client
// threads send 500 requests apiece while one admin write changes the node. The streams are read
// again only after the clients have joined, so their events wait until then. The client traffic
// stays under /UserLeaderboard, outside the streamed node, so the next put on each stream should
// be the admin write.
TEST(HeldLoad, ThousandStreamsAndRequestTrafficWithoutErrors) {
  TestServer server(StoreKind::kSqlite);
  ASSERT_TRUE(server.Ok());
  Player player = server.SignUp();
  server.Admin("PUT", "/Messages/1.json", R"({"Title":"start"})");

  constexpr int kStreams = 1000;
  std::vector<std::unique_ptr<EventStreamClient>> streams;
  std::string name, data, error;
  for (int i = 0; i < kStreams; ++i) {
    auto stream = std::make_unique<EventStreamClient>();
    int status = 0;
    ASSERT_TRUE(stream->Open("127.0.0.1", server.Port(), "/Messages.json?auth=" + player.token, &status, &error))
        << "stream " << i << ": " << error;
    streams.push_back(std::move(stream));
  }
  // The initial put must be taken off now, because the final loop stops at the first put it meets.
  for (auto& stream : streams) {
    ASSERT_TRUE(stream->Next(&name, &data, 10000));
    ASSERT_EQ(name, "put");
  }

  constexpr int kThreads = 4;
  constexpr int kRequestsPerThread = 500;
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < kThreads; ++t) {
    clients.emplace_back([&, t] {
      HttpClient client("127.0.0.1", server.Port(), 10000);
      HeaderList auth{{"Authorization", "Bearer " + player.token}};
      for (int i = 0; i < kRequestsPerThread; ++i) {
        // Even turns write and odd turns read, 250 of each per thread.
        HttpResult result = i % 2 == 0
            ? client.Send("PUT", "/UserLeaderboard/" + player.uid + ".json",
                          json{{"CombinedLevelCoins", t * 1000 + i}}.dump(), auth)
            : client.Send("GET", "/UserLeaderboard.json?orderBy=%22CombinedLevelCoins%22&limitToLast=5", "", auth);
        if (result.status != 200) ++failures;
      }
    });
  }
  server.Admin("PUT", "/Messages/2.json", R"({"Title":"to everyone"})");
  for (auto& client : clients) client.join();
  EXPECT_EQ(failures.load(), 0);

  int heard = 0;
  for (auto& stream : streams) {
    // Keep-alives may have gathered in front of the put, so several events are tried. A put with
    // other content ends the search uncounted.
    for (int tries = 0; tries < 30 && stream->Next(&name, &data, 10000); ++tries) {
      if (name == "put") {
        heard += json::parse(data) == json::parse(R"({"path":"/2","data":{"Title":"to everyone"}})") ? 1 : 0;
        break;
      }
    }
  }
  EXPECT_EQ(heard, kStreams);
  EXPECT_EQ(server.Context().changes->Count(), static_cast<size_t>(kStreams));
}

}  // namespace
}  // namespace server::testing
