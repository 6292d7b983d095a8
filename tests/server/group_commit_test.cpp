// Writers that come at once share SQLite commits; each keeps its own outcome: a write refused
// or failing inside a shared commit leaves no trace, and its neighbours stay.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "server/db/store.h"
#include "server/db/tree_database.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

TEST(GroupCommit, EachWriterKeepsItsOwnOutcome) {
  std::string dir = TempDir("group");
  auto store = OpenStore("sqlite:" + dir + "/db.sqlite");
  TreeDatabase db(*store, {});
  constexpr int kThreads = 8, kWrites = 60;
  std::atomic<int> refused{0}, failed{0}, kept{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        int n = t * kWrites + i;
        // Every third write is refused by its rules, every fifth fails after writing.
        TreeDatabase::Authorizer decide = [n](const std::vector<WriteOp>&, DataReader&) {
          if (n % 5 == 0) throw DbError(413, "no room");
          return n % 3 != 0;
        };
        try {
          if (db.Write({WriteOp{{"w", std::to_string(n)}, json{{"n", n}}}}, {.authorize = decide}))
            ++kept;
          else
            ++refused;
        } catch (const DbError&) {
          ++failed;
        }
      }
    });
  }
  for (auto& writer : writers) writer.join();
  json stored = db.Get({"w"});
  int expectedKept = 0;
  for (int n = 0; n < kThreads * kWrites; ++n) {
    bool shouldKeep = n % 5 != 0 && n % 3 != 0;
    expectedKept += shouldKeep ? 1 : 0;
    EXPECT_EQ(stored.contains(std::to_string(n)), shouldKeep) << n;
  }
  EXPECT_EQ(kept.load(), expectedKept);
  EXPECT_EQ(kept + refused + failed, kThreads * kWrites);
  store.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server::testing
