// The storage quota: what the nodes of one player key keep together, counted on every write
// that is not an operator's, refused with a clear error and nothing written.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Runs against a quota of 4096 bytes, small enough for a few thousand characters to reach it.
// Rules and token lifetime keep the fixture's defaults.
class StorageQuotaTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  StorageQuotaTest()
      : server(GetParam(), "", "", 3600, [](Settings& settings) { settings.accountQuotaBytes = 4096; }) {}
  void SetUp() override {
    ASSERT_TRUE(server.Ok());
    dana = server.SignUp();
  }
  // The path always uses dana's uid, while `who` supplies only the token. That lets a test write
  // to her nodes from another account.
  HttpResult Put(const std::string& node, const json& value, const Player& who) {
    return server.Call("PUT", "/" + node + "/" + dana.uid + ".json", value.dump(), who.token);
  }

  TestServer server;
  Player dana;
};

TEST_P(StorageQuotaTest, ThePlayersNodesShareOneQuota) {
  EXPECT_EQ(Put("UserItems", json{{"Items", std::string(3000, 'i')}}, dana).status, 200);
  // 3000 characters under UserItems and 2000 here exceed 4096 together, though each would fit
  // alone.
  auto over = Put("Reports", json{{"Desc", std::string(2000, 'r')}}, dana);
  EXPECT_EQ(over.status, 413);
  EXPECT_NE(Json(over)["error"].get<std::string>().find("Storage quota exceeded"), std::string::npos) << over.body;
  EXPECT_EQ(server.Admin("GET", "/Reports/" + dana.uid + ".json").body, "null") << "nothing of it was written";

  // A replaced value stops counting: 1000 + 2000 now fits, so the write refused above succeeds.
  EXPECT_EQ(Put("UserItems", json{{"Items", std::string(1000, 'i')}}, dana).status, 200) << "shrinking frees room";
  EXPECT_EQ(Put("Reports", json{{"Desc", std::string(2000, 'r')}}, dana).status, 200);
  // The patch adds a sibling of Desc, so 1000 + 2000 + 1500 = 4500 characters is again too much.
  EXPECT_EQ(server.Call("PATCH", "/Reports/" + dana.uid + ".json", json{{"More", std::string(1500, 'm')}}.dump(),
                        dana.token).status, 413)
      << "a deep write counts the node it grows";
  Player reinstalled = server.SignUp(dana.deviceId);
  // Records the device in dana's user node, so that the second account, signed up with the same
  // device, may write her nodes. The 413 below, in place of a 401, shows that the quota is what
  // stopped it.
  ASSERT_EQ(server.Call("PUT", "/Users/" + dana.uid + ".json", json{{"DeviceId", dana.deviceId}}.dump(), dana.token).status, 200);
  EXPECT_EQ(Put("UserItems", json{{"Items", std::string(3000, 'i')}}, reinstalled).status, 413)
      << "the quota belongs to the player key, whoever writes";
  EXPECT_EQ(server.Admin("PUT", "/UserItems/" + dana.uid + ".json", json{{"Items", std::string(9000, 'o')}}.dump()).status, 200)
      << "operators are not held to it";
}

TEST_P(StorageQuotaTest, HugeValuesAreRefusedBeforeAnyWork) {
  // Covers two shapes of oversized value: half a million tiny entries, then one string of 1 MiB,
  // which is 256 times the quota.
  json wide = json::object();
  for (int i = 0; i < 500000; ++i) wide["k" + std::to_string(i)] = 1;
  EXPECT_EQ(Put("UserItems", wide, dana).status, 413);
  EXPECT_EQ(Put("UserItems", json{{"Blob", std::string(1 << 20, 'b')}}, dana).status, 413);
  // Still null, so neither attempt left even a part behind.
  EXPECT_EQ(server.Admin("GET", "/UserItems/" + dana.uid + ".json").body, "null");
}

INSTANTIATE_TEST_SUITE_P(Stores, StorageQuotaTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
