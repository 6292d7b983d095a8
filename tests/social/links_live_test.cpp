// Invitation and reward links against the real server: the short link a player makes, handed
// to the game as the platform hands links over, and the server settling what each link is worth.
#include <gtest/gtest.h>

#include "backend/live_server_fixture.h"
#include "engine/ui/button.h"
#include "platform/deep_links.h"
#include "player/log_capture.h"
#include "player/prices.h"
#include "player/user_fortune_data.h"
#include "social/dynamic_link_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

class LinksLive : public LiveServerTest {
 protected:
  // The domain and the key come from the running server, so the links it makes are recognised as
  // ours. The platform side is reset before InitDynamicLink, so the controller listens to the
  // fresh state.
  LinksLive() {
    MakeUi();
    platform::Settings::Current().Set("linkDomain", server->LinkDomain());
    platform::Settings::Current().Set("webApiKey", server->WebApiKey());
    links = game.runtime.CreateObject("links")->AddComponent<DynamicLinkController>();
    platform::DeepLinks::Install(nullptr);
    links->InitDynamicLink();
  }
  ~LinksLive() override { platform::DeepLinks::Install(nullptr); }

  // A player with an account and a cloud record of `coins`; the current player afterwards.
  std::string Player(const std::string& name, float coins) {
    // SignUp changes the current player, so in a test with two players the order of calls decides
    // who makes a link and who opens it. The record is also written to the server, where the coins
    // are later read.
    std::shared_ptr<DBUser> user = SignUp("dev-" + name);
    user->SetUsername(name);
    user->SetCoins(coins);
    Write("/Users/" + user->UserId() + ".json", Json::parse(ToJsonText(*user)));
    return user->UserId();
  }
  // Reads the server's record, not the local one, because the inviter's coins change there while
  // another player is signed in.
  float CloudCoins(const std::string& userId) { return Read("/Users/" + userId + ".json")["Coins"].get<float>(); }

  // Makes the link for whoever is the current player, so it has to be called before the next
  // Player call. Two answers are awaited: the empty text and then the link.
  std::string InvitationLink() {
    std::vector<std::string> answers;
    links->GenerateLink(DynamicLinkController::INVITED_BY, [&](std::string link) { answers.push_back(link); });
    RunUntil([&] { return answers.size() == 2; });
    EXPECT_EQ(answers[0], "") << "the empty text comes first, while the request is on its way";
    return answers.back();
  }
  // The reward is created with the admin key, and the amount stays with the server. The game
  // learns what the link is worth when it redeems it.
  std::string RewardLink(const std::string& kind, int amount) {
    platform::HttpResponse made = Call("POST", "/v1/admin/rewardLinks.create",
                                       Json{{"kind", kind}, {"amount", amount}}.dump(), server->AdminKey());
    EXPECT_EQ(made.status, 200) << made.body;
    return Json::parse(made.body)["Link"].get<std::string>();
  }
  // The text of the newest open general dialog, or "".
  std::string DialogText() {
    // Keeps the last match instead of stopping at the first, since newer dialogs come later among
    // the children. Those waiting to be destroyed are passed over, so an old text isn't taken for
    // a new one.
    engine::SceneObject* found = nullptr;
    for (engine::SceneObject* child : DialogController::instance->dialogCanvas->Children())
      if (child->Name() == "general_dialog" && !child->IsDestroyPending()) found = child;
    return found ? TextUtils::GetText(found->Find("desc_text")) : "";
  }
  engine::SceneObject* Card(const std::string& picture) { return DialogController::instance->dialogCanvas->Find(picture); }
  void Press(engine::SceneObject* card) {
    card->Find("button_container/buy_button")->GetComponent<engine::Button>()->Click();
    Settle();
  }
  // Delivers the link the way the platform does. Settle may return before the server's effects
  // show, so the tests go on to wait for a visible result.
  void Hand(const std::string& link) {
    platform::DeepLinks::Get().Deliver(link);
    Settle();
  }

  DynamicLinkController* links = nullptr;
};

// The inviter starts with 40 coins and ends with 40 plus the reward, on the server's own record.
// Everything after the first credit tries to bring about a second one.
TEST_F(LinksLive, AShortLinkHandedToTheRunningGameCreditsTheInviterOnce) {
  const std::string alice = Player("Alice", 40);
  const std::string shortLink = InvitationLink();
  // Finding the prefix at position 0 means the link starts with the server's address.
  ASSERT_EQ(shortLink.rfind("http://" + server->LinkDomain() + "/", 0), 0u) << shortLink;

  const std::string bob = Player("Bob", 50);
  // Marks the invited player as registering in this run. The next test leaves this out, and the
  // same link is then turned down.
  CommonData::SetRegistering(bob);
  links->StartURLHandler();  // the map has opened: links are handled as they come
  Hand(shortLink);
  RunUntil([&] { return CloudCoins(alice) == 40 + Prices::INVITE_REWARD_COINS; });
  RunUntil([&] { return !DialogText().empty(); });
  EXPECT_EQ(DialogText(), FormatText(TextUtils::GetLocalText("SUCCESSFULLY_INVITED"), {"Alice"}));
  EXPECT_TRUE(CommonData::dbUser->WasInvited());
  EXPECT_EQ(Read("/Users/" + alice + ".json")["UpdateUser"], true);

  testing_support::LogCapture log;
  links->StartURLHandler();  // a later start-up run handles the waiting links again
  // With the flag cleared, the local record no longer holds the invitation back, so the request
  // reaches the server and its 409 answer is what prevents a second credit.
  CommonData::dbUser->SetWasInvited(false);  // even a record that forgot it was invited
  links->StartCoroutine(links->HandleInvitation(alice));
  RunUntil([&] { return log.Contains("HTTP 409: Invitation already accepted"); });
  EXPECT_EQ(CloudCoins(alice), 40 + Prices::INVITE_REWARD_COINS) << "credited exactly once";
  EXPECT_EQ(CloudCoins(bob), 50) << "the invited player gets nothing but the flag";
}

// The message alone wouldn't show that nothing happened on the server, so the coins and the
// invitation list are checked too. The list must still be null: no invitation was recorded.
TEST_F(LinksLive, APlayerWhoAlreadyHadARecordIsToldAndNoCoinsMove) {
  const std::string alice = Player("Alice", 40);
  const std::string shortLink = InvitationLink();
  Player("Carol", 10);  // signed in with a record made before this run
  links->StartURLHandler();
  Hand(shortLink);
  RunUntil([&] { return !DialogText().empty(); });
  EXPECT_EQ(DialogText(), TextUtils::GetLocalText("NOT_REGISTER_INVITE"));
  EXPECT_EQ(CloudCoins(alice), 40);
  EXPECT_TRUE(Read("/Invitations.json").is_null());
}

// The player counts as registering, so the refusal can't come from having an older record. Nothing
// changes on screen, which leaves the log line as the one thing to wait for.
TEST_F(LinksLive, ANewPlayerOpeningTheirOwnLinkChangesNothing) {
  const std::string alice = Player("Alice", 40);
  CommonData::SetRegistering(alice);
  const std::string shortLink = InvitationLink();
  testing_support::LogCapture log;
  links->StartURLHandler();
  Hand(shortLink);
  RunUntil([&] { return log.Contains("the invitation does not apply to this player"); });
  EXPECT_EQ(DialogText(), "");
  EXPECT_EQ(CloudCoins(alice), 40);
  EXPECT_FALSE(CommonData::dbUser->WasInvited());
}

// The player has 10 coins and the link is worth 25, so pressing the card's button brings 35. The
// second opening must leave it at 35.
TEST_F(LinksLive, ARewardLinkPaysWhatTheServerAnswersOncePerPlayer) {
  const std::string link = RewardLink("coins", 25);
  Player("Dana", 10);
  links->StartURLHandler();
  Hand(link);
  RunUntil([&] { return Card("coins_w_effect") != nullptr; });
  EXPECT_EQ(TextUtils::GetText(Card("coins_w_effect")->Find("promo_img/value_text")), "+25");
  Press(Card("coins_w_effect"));
  EXPECT_EQ(CommonData::dbUser->Coins(), 35.0f);

  // Opened again in a later run of the game: the server remembers it was redeemed.
  engine::Destroy(links->Object());
  // The old controller is given two frames to disappear, then a new one takes its place with no
  // memory of the links handled. The link goes directly into its waiting list, so the refusal has
  // to come from the server.
  game.Frames(2);
  auto again = game.runtime.CreateObject("links again")->AddComponent<DynamicLinkController>();
  again->awaitingLinks = {link};
  again->StartURLHandler();
  RunUntil([&] { return !DialogText().empty(); });
  EXPECT_EQ(DialogText(), TextUtils::GetLocalText("REWARD_ALREADY_TAKEN"));
  EXPECT_EQ(CommonData::dbUser->Coins(), 35.0f);
}

// The text 1000000 has the form of a code and passes the game's own check, so it is sent. The
// server knows no such code, and its reason must appear in the log while the coins stay at 10.
TEST_F(LinksLive, AHandMadeAmountPaysNothingAndTheLogSaysWhy) {
  Player("Eve", 10);
  testing_support::LogCapture log;
  links->StartURLHandler();
  Hand("http://" + server->LinkDomain() + "/?coinsreward=1000000");
  RunUntil([&] { return log.Contains("the coinsreward link pays nothing"); });
  EXPECT_TRUE(log.Contains("Unknown reward link"));
  EXPECT_EQ(Card("coins_w_effect"), nullptr);
  EXPECT_EQ(CommonData::dbUser->Coins(), 10.0f);
}

// The card is closed by its exit button instead of the one that accepts the reward. The server has
// counted the link as redeemed by then, so the 3 spins must arrive anyway or they would be lost.
TEST_F(LinksLive, ASpinsLinkAddsItsSpinsEvenWhenTheCardIsClosed) {
  const std::string link = RewardLink("spins", 3);
  Player("Finn", 10);
  links->StartURLHandler();
  Hand(link);
  RunUntil([&] { return Card("spin_w_effect") != nullptr; });
  Card("spin_w_effect")->Find("exit_butt")->GetComponent<engine::Button>()->Click();
  Settle();
  EXPECT_EQ(CommonData::settingsPrefs->GetUserFortuneData().FortuneSpins(), 3)
      << "a redeemed reward is paid whichever button closes its card";
}

}  // namespace
}  // namespace lex
