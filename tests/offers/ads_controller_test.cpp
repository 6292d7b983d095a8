#include <gtest/gtest.h>

#include <thread>

#include "offers/ads_controller.h"
#include "player/cloud_fixture.h"
#include "player/log_capture.h"
#include "platform/system_services.h"

namespace lex {
namespace {

class CountingAdverts : public platform::AdvertProvider {
 public:
  bool IsRewardedReady() override { return rewardedReady; }
  bool IsInterstitialReady() override { return interstitialReady; }
  void ShowRewarded() override { ++rewardedShown; }
  void ShowInterstitial() override { ++interstitialShown; }
  // The provider reports a watched advert from its own thread.
  void CompleteFromAnotherThread() {
    std::thread([this] { onRewardedCompleted("house", "rewarded"); }).join();
  }
  bool rewardedReady = true;
  bool interstitialReady = true;
  int rewardedShown = 0;
  int interstitialShown = 0;
};

class AdsControllerTest : public testing_support::CloudFixture {
 protected:
  AdsControllerTest() {
    auto provider = std::make_unique<CountingAdverts>();
    adverts = provider.get();
    platform::Adverts::Install(std::move(provider));
    ads->OnDisable();  // subscribe again, now to this provider
    ads->OnEnable();
  }
  CountingAdverts* adverts = nullptr;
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
  int first = 0, second = 0;
  ads->ShowRewardedAd([&] { ++first; });
  adverts->rewardedReady = false;
  testing_support::LogCapture log;
  ads->ShowRewardedAd([&] { ++second; });
  EXPECT_TRUE(log.Contains("NO_VIDEO_READY"));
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
