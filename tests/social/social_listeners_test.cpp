/*
 * Fires the push and screen signals by hand and checks what follows: a coins reward becomes a card
 * that pays when tapped, while a shown screen and a push token are passed on to analytics. The
 * tests subscribe nothing themselves and rely on the listeners being attached already.
 */
#include <gtest/gtest.h>

#include "backend/push_channel.h"
#include "engine/ui/button.h"
#include "player/cloud_fixture.h"
#include "social/recording_sinks.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"

namespace lex {
namespace {

class SocialListenersTest : public testing_support::CloudFixture {};

TEST_F(SocialListenersTest, APushCoinsRewardOpensACardWhoseButtonPaysTheCoins) {
  MakeUi();
  SignIn()->SetCoins(10);
  PushChannel::coinsRewardReceived.Invoke(25.5f);
  engine::SceneObject* card = DialogController::instance->dialogCanvas->Find("coins_w_effect");
  ASSERT_TRUE(card);
  EXPECT_EQ(CommonData::dbUser->Coins(), 10.0f);  // nothing before the tap
  card->Find("button_container/buy_button")->GetComponent<engine::Button>()->Click();
  Settle();
  // 10 + 25.5 = 35.5; these values are exact as floats, so plain equality holds.
  EXPECT_EQ(CommonData::dbUser->Coins(), 35.5f);
}

TEST_F(SocialListenersTest, TheScreenShownAndThePushTokenReachAnalytics) {
  auto recording = std::make_unique<testing_support::RecordingSinks>();
  // Taken before the move, which leaves `recording` empty.
  testing_support::RecordingSinks* sinks = recording.get();
  platform::Analytics::Install(std::move(recording));
  CommonData::backendConnected = true;
  ScreenController::screenShown.Invoke(ScreenController::Screens::FortuneArea);
  PushChannel::tokenReceived.Invoke("push-1");
  // Comparing whole lists also catches a screen reported twice.
  EXPECT_EQ(sinks->screens, std::vector<std::string>{"FortuneArea"});
  EXPECT_EQ(sinks->tokens, std::vector<std::string>{"push-1"});
}

}  // namespace
}  // namespace lex
