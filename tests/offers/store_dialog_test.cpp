// The store dialog's free coin offers: which rows show for whom, each one-time reward paid once
// however often it is pressed, and the invitation row that ends in the invite dialog.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "offers/store_dialog.h"
#include "player/cloud_fixture.h"
#include "player/prices.h"
#include "social/dynamic_link_controller.h"
#include "social/social_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using engine::SceneObject;

// Each test starts with the UI built, u1 signed in holding 100 coins, and a link controller in the
// scene. The 100 is the base of the coin sum in the reward test, so changing it here changes what
// that test must expect.
class StoreDialogTest : public testing_support::CloudFixture {
 protected:
  StoreDialogTest() {
    MakeUi();
    SignIn("u1")->SetCoins(100);
    game.runtime.CreateObject("links")->AddComponent<DynamicLinkController>();
  }
  // The hooks are static, and tests fill them with lambdas that refer to their own locals, so they
  // are reset before a later test could call one of those.
  ~StoreDialogTest() override { SocialHooks::Reset(); }

  SceneObject* Store() { return DialogController::instance->storeDialog.get(); }
  SceneObject* Row(const std::string& name) { return Store()->Find("grid/" + name); }
  void Open() {
    StoreDialog::Open();
    Settle();
  }
  void Close() {
    Store()->Find("exit_butt")->GetComponent<engine::Button>()->Click();
    // The dialog is not gone at the moment of the click, so a second of game time passes before
    // the caller goes on.
    game.Seconds(1);
  }
  void Buy(const std::string& row) { Row(row)->Find("buy_button")->GetComponent<engine::Button>()->Click(); }
};

TEST_F(StoreDialogTest, TheRateRowWaitsForLevelFifteenOffAndroid) {
  // 14 and 15 lie on either side of the limit. The level changes while the store is closed, so the
  // second opening has to work out its rows again.
  CommonData::dbUser->SetCurrentLevel(14);
  Open();
  EXPECT_FALSE(Row("store_rate")->ActiveSelf());
  EXPECT_TRUE(Row("facebook_like")->ActiveSelf());
  EXPECT_TRUE(Row("invite_users")->ActiveSelf());
  Close();
  CommonData::dbUser->SetCurrentLevel(15);
  Open();
  ASSERT_TRUE(Row("store_rate")->ActiveSelf());
  EXPECT_EQ(TextUtils::GetText(Row("store_rate")->Find("item_desc")), "+" + std::to_string(Prices::STORE_RATE));
  EXPECT_EQ(Row("store_rate")->Find("item_icon")->ChildCount(), 1) << "its coins icon stays off Android";
  EXPECT_EQ(Row("facebook_like")->Find("item_icon")->ChildCount(), 0);
}

TEST_F(StoreDialogTest, AOneTimeRewardIsPaidOnceHoweverOftenItIsPressed) {
  int pagesOpened = 0;
  SocialHooks::goToFacebook = [&] { ++pagesOpened; };
  Open();
  Buy("facebook_like");
  Buy("facebook_like");  // in quick succession, before the dialog has gone
  Settle();
  // Two presses, one reward: 100 plus FACEBOOK_LIKE. Paying per press would add the price twice
  // and count two opened pages.
  EXPECT_EQ(CommonData::dbUser->Coins(), 100.0f + Prices::FACEBOOK_LIKE);
  EXPECT_TRUE(CommonData::dbUser->IsFacebookLiked());
  EXPECT_EQ(pagesOpened, 1);
  game.Seconds(1);
  EXPECT_FALSE(Store()->ActiveSelf());
  Open();
  EXPECT_FALSE(Row("facebook_like")->ActiveSelf()) << "hidden for good once taken";
}

TEST_F(StoreDialogTest, TheSupportButtonIsSetOnceAndStays) {
  int visits = 0;
  SocialHooks::goToFacebook = [&] { ++visits; };
  Open();
  // The store is opened twice before the click. A listener added again at each opening would make
  // one click count as two visits.
  Close();
  Open();
  Store()->Find("support_button")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(visits, 1);
  EXPECT_TRUE(Store()->GetComponent<StoreDialog>()->isAlreadyInit);
}

TEST_F(StoreDialogTest, TheInviteRowClosesTheStoreAndOpensTheInviteDialogWithTheLink) {
  // The canned answer plays the short link service; its link must turn up unchanged in the invite
  // dialog's link_text.
  backend->overrides["/v1/shortLinks"] = {platform::HttpResponse{200, R"({"shortLink":"http://links.test/Ab12Cd34"})", {}, ""}};
  Open();
  Buy("invite_users");
  game.Seconds(1);
  EXPECT_FALSE(Store()->ActiveSelf());
  SceneObject* invite = DialogController::instance->inviteDialog.get();
  ASSERT_TRUE(invite->ActiveSelf());
  EXPECT_EQ(TextUtils::GetText(invite->Find("link_text")), "http://links.test/Ab12Cd34");
}

TEST_F(StoreDialogTest, TheStoreWaitsWhileAnotherDialogIsOpen) {
  DialogController::instance->GeneralDialog("a", "b", false);
  // The store is asked for while the general dialog shows, and is still inactive once things have
  // settled.
  Open();
  EXPECT_FALSE(Store()->ActiveSelf());
}

}  // namespace
}  // namespace lex
