// Refresh tokens over HTTP: each use gives the next token, a retired token used again revokes
// its whole family (id tokens and open streams included), and a family unused too long expires.
#include <gtest/gtest.h>

#include "server/app/change_hub.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

class AccountTokensTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  AccountTokensTest() : server(GetParam()) {}
  void SetUp() override { ASSERT_TRUE(server.Ok()); }

  // Needs no id token: the refresh token alone is the credential. Gives back the whole result, so
  // callers can read a refusal's status and body as well as new tokens.
  HttpResult Refresh(const std::string& refreshToken) {
    return server.Call("POST", "/v1/token", json{{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}.dump());
  }

  TestServer server;
};

TEST_P(AccountTokensTest, EachUseGivesTheNextTokenOfTheFamily) {
  Player dana = server.SignUp("dana-phone");
  auto first = Refresh(dana.refreshToken);
  ASSERT_EQ(first.status, 200) << first.body;
  json answer = Json(first);
  EXPECT_EQ(answer["user_id"], dana.uid);
  std::string next = answer["refresh_token"];
  EXPECT_NE(next, dana.refreshToken) << "the token rotates";
  std::string idToken = answer["id_token"];
  auto own = server.Call("GET", "/Users.json?orderBy=" + Q("\"DeviceId\"") + "&equalTo=" + Q("\"dana-phone\""), "", idToken);
  EXPECT_EQ(own.status, 200) << "the new id token still carries the device";
  auto second = Refresh(next);
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", Json(second)["id_token"]).status, 200);
}

TEST_P(AccountTokensTest, ARetiredTokenUsedAgainRevokesTheFamily) {
  Player dana = server.SignUp();
  // A second family as the control: the revocation must not reach it.
  Player other = server.SignUp();
  std::string next = Json(Refresh(dana.refreshToken))["refresh_token"];
  std::string idToken = Json(Refresh(next))["id_token"];
  // The first use of next succeeded one line up, so this one is the reuse. A refusal has no
  // refresh_token field, and value() then gives an empty string, where converting the missing
  // field itself would throw.
  std::string latest = Json(Refresh(next)).value("refresh_token", "");
  EXPECT_TRUE(latest.empty()) << "the second use of one token is refused";
  // Whoever copied the token holds the revoked family's id tokens: they stop working.
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", idToken).status, 401);
  // This id token dates from the sign-up, before any refresh, so the revocation reaches back past
  // the latest exchange.
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", dana.token).status, 401) << "every id token of the family";
  EXPECT_EQ(Json(Refresh(dana.refreshToken)), json({{"error", "INVALID_REFRESH_TOKEN"}}));
  EXPECT_EQ(server.Call("GET", "/Messages.json", "", other.token).status, 200) << "other families go on";
  EXPECT_EQ(Refresh(other.refreshToken).status, 200);
}

TEST_P(AccountTokensTest, OpenStreamsOfARevokedFamilyHearAuthRevoked) {
  Player dana = server.SignUp();
  EventStreamClient stream;
  int status = 0;
  std::string error, name, data;
  ASSERT_TRUE(stream.Open("127.0.0.1", server.Port(), "/Messages.json?auth=" + dana.token, &status, &error)) << error;
  // The stream must have delivered its first event before the reuse, or the test could not tell a
  // revoked stream from one that never got going.
  ASSERT_TRUE(stream.Next(&name, &data, 10000));
  EXPECT_EQ(name, "put");
  // next stays unused until the end, so its refusal there can come from the family's revocation
  // and not from a reuse of its own.
  std::string next = Json(Refresh(dana.refreshToken))["refresh_token"];
  ASSERT_EQ(Refresh(dana.refreshToken).status, 400);  // the reuse
  bool revoked = false;
  // Other events may come before the revocation, so up to ten are read; the loop also ends when
  // Next fails.
  for (int i = 0; i < 10 && !revoked && stream.Next(&name, &data, 10000); ++i) revoked = name == "auth_revoked";
  EXPECT_TRUE(revoked);
  EXPECT_EQ(Refresh(next).status, 400) << "the token given before the reuse is revoked too";
}

TEST_P(AccountTokensTest, AFamilyUnusedForTooLongExpires) {
  Player dana = server.SignUp();
  // Ninety-one days of disuse, by moving the family's last use back.
  auto txn = server.Context().store->BeginWrite("");
  for (auto& [family, text] : txn->KvList("families")) {
    json state = json::parse(text);
    if (state["uid"] != dana.uid) continue;
    // 91 * 86400000 is 7862400000 milliseconds, more than 32 bits hold, hence the LL.
    state["used"] = NowMillis() - 91LL * 86400000;
    txn->KvPut("families", family, state.dump());
  }
  txn->Commit();
  // The write is committed and its transaction released before the server handles the refresh,
  // which has to see the changed time.
  txn.reset();
  EXPECT_EQ(Json(Refresh(dana.refreshToken)), json({{"error", "INVALID_REFRESH_TOKEN"}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountTokensTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
