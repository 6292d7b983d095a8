// Invitations accepted by the server, and our links as a browser and the game meet them: the
// landing page that opens the game or its store page, and the short link's long form.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/auth/token_service.h"
#include "server_fixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Both flags start as false, so a test that later finds one true knows that accepting the
// invitation set it.
json Record(const std::string& uid, const std::string& name, double coins) {
  return json{{"UserId", uid}, {"Username", name}, {"Coins", coins}, {"UpdateUser", false}, {"WasInvited", false}};
}

// Runs every test once for each store. Alice starts with 40 coins and is the inviter, Bob starts
// with 50 and accepts; the sums in the tests build on these two numbers.
class InvitationsTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  InvitationsTest() : server(GetParam()) {}
  // Each player saves their own record with their own token, as the game would, so both records
  // exist before any invitation is accepted.
  void SetUp() override {
    ASSERT_TRUE(server.Ok());
    alice = server.SignUp();
    bob = server.SignUp();
    ASSERT_EQ(server.Call("PUT", "/Users/" + alice.uid + ".json", Record(alice.uid, "Alice", 40).dump(), alice.token).status, 200);
    ASSERT_EQ(server.Call("PUT", "/Users/" + bob.uid + ".json", Record(bob.uid, "Bob", 50).dump(), bob.token).status, 200);
  }
  // The body names only the inviter. Who accepts is known from the token alone.
  HttpResult Accept(const Player& who, const std::string& inviterId) {
    return server.Call("POST", "/v1/invitations:accept", json{{"inviterId", inviterId}}.dump(), who.token);
  }
  // Reads with the admin key, so what a test sees does not depend on what a player may read.
  json User(const Player& who) { return Json(server.Admin("GET", "/Users/" + who.uid + ".json")); }
  // Overwrites the account entry in the store directly, since no request could backdate it. The
  // account then appears to be 25 hours (90,000,000 ms) old, which the test below expects to be
  // too old to accept an invitation.
  void MakeAccountOld(const Player& who) {
    auto txn = server.Context().store->BeginWrite("~accounts");
    txn->KvPut("accounts", who.uid, json{{"created", NowMillis() - 25LL * 3600 * 1000}, {"provider", "anonymous"}}.dump());
    txn->Commit();
  }

  TestServer server;
  Player alice, bob;
};

// With no tuning value set the reward is 150, so Alice goes from 40 to 190. Accepting again must
// answer 409 and leave her at 190.
TEST_P(InvitationsTest, ANewPlayerCreditsTheInviterExactlyOnce) {
  HttpResult accepted = Accept(bob, alice.uid);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(Json(accepted), (json{{"inviterId", alice.uid}, {"inviterName", "Alice"}, {"coins", 150}}));
  EXPECT_EQ(User(alice)["Coins"], 190);
  EXPECT_EQ(User(alice)["UpdateUser"], true);
  EXPECT_EQ(User(bob)["WasInvited"], true);
  EXPECT_EQ(User(bob)["Coins"], 50) << "the invited player gets nothing but the flag";
  EXPECT_EQ(Json(server.Admin("GET", "/Invitations/" + bob.uid + ".json"))["InvitedBy"], alice.uid);

  HttpResult again = Accept(bob, alice.uid);
  EXPECT_EQ(again.status, 409) << again.body;
  EXPECT_EQ(User(alice)["Coins"], 190);

  // A record whose flag was cleared by its owner still counts as invited.
  json cleared = User(bob);
  cleared["WasInvited"] = false;
  // The owner is allowed to write the flag back to false, so the 409 that follows cannot rest on
  // WasInvited alone.
  ASSERT_EQ(server.Call("PUT", "/Users/" + bob.uid + ".json", cleared.dump(), bob.token).status, 200);
  EXPECT_EQ(Accept(bob, alice.uid).status, 409);
  EXPECT_EQ(User(alice)["Coins"], 190);
}

TEST_P(InvitationsTest, EveryCheckRefusesAndMovesNoCoins) {
  Player carol = server.SignUp();  // signed up, no record yet
  Player dave = server.SignUp();
  ASSERT_EQ(server.Call("PUT", "/Users/" + dave.uid + ".json", Record(dave.uid, "Dave", 5).dump(), dave.token).status, 200);
  // Dave has a proper record and a valid token, so the age of his account is all that stands in
  // his way.
  MakeAccountOld(dave);
  struct Case {
    const char* name;
    std::string body;
    std::string token;
    int status;
  };
  // Each case breaks one condition and keeps the others valid, so its status belongs to that
  // check. The inviter id "../Users" must count as an unknown player and not lead to another place
  // in the tree.
  const Case cases[] = {
      {"self", json{{"inviterId", bob.uid}}.dump(), bob.token, 403},
      {"unknown inviter", json{{"inviterId", "nobody"}}.dump(), bob.token, 404},
      {"not a player key", json{{"inviterId", "../Users"}}.dump(), bob.token, 404},
      {"no record of the caller", json{{"inviterId", alice.uid}}.dump(), carol.token, 404},
      {"an old account", json{{"inviterId", alice.uid}}.dump(), dave.token, 403},
      {"no token", json{{"inviterId", alice.uid}}.dump(), "", 401},
      {"not JSON", "{", bob.token, 400},
      {"no inviter", R"({"inviter":"x"})", bob.token, 400},
      {"inviter not text", R"({"inviterId":7})", bob.token, 400},
  };
  for (const Case& c : cases) {
    HttpResult result = server.Call("POST", "/v1/invitations:accept", c.body, c.token);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.body;
  }
  EXPECT_EQ(server.Call("GET", "/v1/invitations:accept", "", bob.token).status, 405);
  // Checked after all the refusals together: Alice still has her 40 coins, Bob's flag is untouched
  // and nothing was noted under /Invitations, which reads as "null" when nothing is there.
  EXPECT_EQ(User(alice)["Coins"], 40);
  EXPECT_EQ(User(bob)["WasInvited"], false);
  EXPECT_EQ(server.Admin("GET", "/Invitations.json").body, "null");
}

TEST_P(InvitationsTest, TheRewardFollowsTheTuningValue) {
  // The value is given as text, yet the reward must come out as the number 200: 40 + 200 = 240.
  ASSERT_EQ(server.Admin("PATCH", "/v1/config", R"({"entries":{"coins_per_invite":"200"}})").status, 200);
  HttpResult accepted = Accept(bob, alice.uid);
  ASSERT_EQ(accepted.status, 200);
  EXPECT_EQ(Json(accepted)["coins"], 200);
  EXPECT_EQ(User(alice)["Coins"], 240);
}

// Eight requests with Bob's token race each other. If the check and the credit were separate
// steps, two of them could both find Bob not yet invited and Alice would be credited twice.
TEST_P(InvitationsTest, AcceptingAtOnceFromManyConnectionsCreditsOnce) {
  std::atomic<int> accepted{0}, refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      // A client for each thread gives each request its own connection, so they can overlap.
      HttpClient client("127.0.0.1", server.Port());
      HttpResult result = client.Send("POST", "/v1/invitations:accept", json{{"inviterId", alice.uid}}.dump(),
                                      {{"Authorization", "Bearer " + bob.token}});
      (result.status == 200 ? accepted : refused)++;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(accepted, 1);
  // Counts every answer other than 200, whatever its status; together with the single success it
  // accounts for all eight threads.
  EXPECT_EQ(refused, 7);
  EXPECT_EQ(User(alice)["Coins"], 190);
}

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Ok()); }
  std::string Shorten(const std::string& body) {
    HttpResult made = server.Call("POST", "/v1/shortLinks?key=" + std::string(TestServer::kWebApiKey), body);
    EXPECT_EQ(made.status, 200) << made.body;
    std::string shortLink = Json(made)["shortLink"];
    return shortLink.substr(std::string("https://links.test").size());  // the path: "/<code>"
  }
  // Asks for HTML in the Accept header, which is how these tests pose as a browser. The same path
  // fetched through server.Call, without that header, is expected to redirect.
  HttpResult Browse(const std::string& target) {
    HttpClient browser("127.0.0.1", server.Port());
    return browser.Send("GET", target, "", {{"Accept", "text/html,application/xhtml+xml"}});
  }

  TestServer server{StoreKind::kSqlite};
};

TEST_F(LinksTest, ABrowserGetsAPageThatOpensTheGameOrItsStorePage) {
  std::string path = Shorten(R"({"dynamicLinkInfo":{"domainUriPrefix":"links.test","link":"https://links.test/?invited_by=u1",
    "androidInfo":{"androidPackageName":"app.lexicarta.game"},"iosInfo":{"iosBundleId":"app.lexicarta.game","iosAppStoreId":"1234567"},
    "navigationInfo":{"enableForcedRedirect":true}}})");
  HttpResult page = Browse(path);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
  // The link keeps its host and query and changes only the scheme from https to lexicarta, which
  // the game opens.
  EXPECT_NE(page.body.find("href=\"lexicarta://links.test/?invited_by=u1\""), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("https://play.google.com/store/apps/details?id=app.lexicarta.game"), std::string::npos);
  EXPECT_NE(page.body.find("https://apps.apple.com/app/id1234567"), std::string::npos);
  // rfind with position 0 finds a match only at the very start, so this is a prefix test. The hash
  // itself is left open, as it follows the script's text.
  EXPECT_EQ(page.headers["content-security-policy"].rfind("default-src 'none'; script-src 'sha256-", 0), 0u);

  HttpResult game = server.Call("GET", path);  // the game and other clients still follow the redirect
  EXPECT_EQ(game.status, 302);
  EXPECT_EQ(game.headers["location"], "https://links.test/?invited_by=u1");
}

TEST_F(LinksTest, WhatALinkCarriesCannotBreakOutOfThePage) {
  std::string path = Shorten(R"({"longDynamicLink":"https://links.test/?x=\"><script>alert(1)</script>'"})");
  HttpResult page = Browse(path);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("<script>alert"), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("&quot;&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.body.find("\\u003cscript\\u003e"), std::string::npos);
}

// No short link is made here: the query on the root path is itself the link. Without a query the
// root is 404, and a method other than GET is 405.
TEST_F(LinksTest, RewardLinksAndLongLinksOpenedInABrowserGetThePageToo) {
  HttpResult page = Browse("/?coinsreward=ABCDEFGH12345678");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("href=\"lexicarta://links.test/?coinsreward=ABCDEFGH12345678\""), std::string::npos);
  EXPECT_EQ(Browse("/").status, 404);
  EXPECT_EQ(server.Call("POST", "/?coinsreward=x").status, 405);
}

// The lookup answers with the long link as JSON instead of a redirect. An unknown code and one
// holding an encoded slash are both plain 404s.
TEST_F(LinksTest, TheGameAsksWhatAShortLinkStandsFor) {
  std::string path = Shorten(R"({"longDynamicLink":"https://links.test/?invited_by=u7"})");
  HttpResult resolved = server.Call("GET", "/v1/shortLinks" + path);
  ASSERT_EQ(resolved.status, 200);
  EXPECT_EQ(Json(resolved), (json{{"link", "https://links.test/?invited_by=u7"}}));
  EXPECT_EQ(server.Call("GET", "/v1/shortLinks/Zz9Zz9Zz9Zz9").status, 404);
  EXPECT_EQ(server.Call("GET", "/v1/shortLinks/..%2F..").status, 404);
}

// Only the invitation tests run on both stores, with the store's name as a suffix; the link tests
// use SQLite alone.
INSTANTIATE_TEST_SUITE_P(Stores, InvitationsTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return StoreName(info.param); });

}  // namespace
}  // namespace server::testing
