#include <gtest/gtest.h>

#include "offers/ads_controller.h"
#include "platform/system_services.h"
#include "player/cloud_fixture.h"
#include "ui/dialog_controller.h"

namespace lex {
namespace {

class AdsControllerTest : public testing_support::CloudFixture {
 protected:
  AdsControllerTest() { adverts = &InstallAdverts(); }
  testing_support::CountingAdverts* adverts = nullptr;
};

TEST_F(AdsControllerTest, TheNoAdvertsRightStopsInterstitialsButNotRewardedAdverts) {
  SignIn()->SetNoAds(true);
  ads->ShowInterstitial();
  Settle(3);
  EXPECT_EQ(adverts->interstitialShown, 0);

  int rewards = 0;
  ads->ShowRewardedAd([&] { ++rewards; });
  EXPECT_EQ(adverts->rewardedShown, 1);
  adverts->CompleteFromAnotherThread();
  EXPECT_EQ(rewards, 0);  // handed to the main thread first
  game.Frames(1);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsControllerTest, AnInterstitialWaitsAndShowsOnlyWhenReady) {
  SignIn();
  ads->ShowInterstitial(1.5f);
  // The delay is 1.5 seconds: nothing may show after 1.0, and the advert is up by 2.0.
  game.Seconds(1.0);
  EXPECT_EQ(adverts->interstitialShown, 0);
  game.Seconds(1.0);
  EXPECT_EQ(adverts->interstitialShown, 1);
  adverts->interstitialReady = false;
  ads->ShowInterstitial();
  Settle(3);
  EXPECT_EQ(adverts->interstitialShown, 1);
}

TEST_F(AdsControllerTest, WhilePausedNoAdvertIsShownAndNoRewardPaid) {
  int rewards = 0;
  ads->ShowRewardedAd([&] { ++rewards; });
  platform::App::Get().onPause.Invoke(true);
  // A completion during the pause is dropped, not kept for later: after resuming the total is 1,
  // not 2. It also is not 11 or 10, so the refused request left the first callback in place.
  adverts->CompleteFromAnotherThread();
  ads->ShowInterstitial();
  ads->ShowRewardedAd([&] { rewards += 10; });
  Settle(3);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(adverts->rewardedShown, 1);
  EXPECT_EQ(adverts->interstitialShown, 0);

  platform::App::Get().onPause.Invoke(false);
  adverts->CompleteFromAnotherThread();
  game.Frames(1);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsControllerTest, WithoutARewardedAdvertTheErrorDialogOpensAndThePreviousRewardStays) {
  MakeUi();
  int first = 0, second = 0;
  ads->ShowRewardedAd([&] { ++first; });
  adverts->rewardedReady = false;
  ads->ShowRewardedAd([&] { ++second; });
  EXPECT_TRUE(DialogController::instance->IsDialogExists("general_dialog"));
  adverts->CompleteFromAnotherThread();
  game.Frames(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(AdsControllerTest, TheVideoRewardCallbackIsKeptForLaterCompletions) {
  int rewards = 0;
  ads->ShowRewardedAd([&] { ++rewards; });
  adverts->CompleteFromAnotherThread();
  adverts->CompleteFromAnotherThread();
  game.Frames(1);
  EXPECT_EQ(rewards, 2);
}

}  // namespace
}  // namespace lex
