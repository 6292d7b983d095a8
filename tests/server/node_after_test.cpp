// What a write leaves at a node, worked out from the value before and the ops, is what a read
// finds after the write: the numbers count a save's coins from it inside the write's transaction.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/db/store.h"
#include "server/db/tree_database.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

struct Case {
  const char* name;
  const char* before;  // the record at /r before the write ("null": none)
  // Ops as {path below the root, value}; paths above /r, at it and beneath it.
  std::vector<std::pair<Segments, const char*>> ops;
};

TEST(NodeAfter, MatchesWhatTheStoreKeeps) {
  const Case cases[] = {
      {"replaced", R"({"Coins":5,"Name":"a"})", {{{"r"}, R"({"Coins":7})"}}},
      {"removed", R"({"Coins":5})", {{{"r"}, "null"}}},
      {"a field set", R"({"Coins":5,"Name":"a"})", {{{"r", "Coins"}, "9"}}},
      {"fields patched and one removed", R"({"Coins":5,"Name":"a","X":1})",
       {{{"r", "Coins"}, "6"}, {{"r", "X"}, "null"}, {{"r", "New", "deep"}, "true"}}},
      {"the last field removed", R"({"Coins":5})", {{{"r", "Coins"}, "null"}}},
      {"a missing field removed", R"({"Coins":5})", {{{"r", "Gone"}, "null"}}},
      {"removal inside an empty object", R"({"E":{}})", {{{"r", "E", "x"}, "null"}}},
      {"removal inside a number", R"({"Coins":5})", {{{"r", "Coins", "x"}, "null"}}},
      {"a write inside a number", R"({"Coins":5})", {{{"r", "Coins", "x"}, "1"}}},
      {"a write inside an array", R"({"L":[1,2,3]})", {{{"r", "L", "1"}, "9"}}},
      {"removal inside an array", R"({"L":[1,2]})", {{{"r", "L", "0"}, "null"}}},
      {"removal of an array's only item", R"({"L":[1]})", {{{"r", "L", "0"}, "null"}}},
      {"a write into an empty array", R"({"L":[]})", {{{"r", "L", "k"}, "1"}}},
      {"nulls inside a written value", R"({"Coins":5})", {{{"r"}, R"({"Coins":null,"A":{"b":null},"C":1})"}}},
      {"a new record", "null", {{{"r", "Coins"}, "3"}}},
      {"written from above", R"({"Coins":5})", {{{}, R"({"r":{"Coins":8},"other":1})"}}},
      {"another node only", R"({"Coins":5})", {{{"other"}, "1"}}},
  };
  std::string dir = TempDir("node-after");
  auto store = OpenStore("sqlite:" + dir + "/db.sqlite");
  TreeDatabase db(*store, {});
  for (const Case& c : cases) {
    ASSERT_TRUE(db.Write({WriteOp{{}, json::object()}}));  // an empty tree
    json before = json::parse(c.before);
    if (!before.is_null()) ASSERT_TRUE(db.Write({WriteOp{{"r"}, before}}));
    before = db.Get({"r"});
    std::vector<WriteOp> ops;
    for (const auto& [path, value] : c.ops) ops.push_back(WriteOp{path, json::parse(value)});
    json worked;
    ASSERT_TRUE(db.Write(ops, {.alongside = [&](StoreTxn&, const std::vector<WriteOp>& kept) {
                           worked = NodeAfter(before, {"r"}, kept);
                         }}))
        << c.name;
    EXPECT_EQ(worked, db.Get({"r"})) << c.name;
  }
  store.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server::testing
