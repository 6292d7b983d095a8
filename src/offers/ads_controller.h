// AdsController: the one place that talks to the advertising provider. Rewarded adverts are
// for everyone; interstitials never show to a player with the no-adverts right. While the game
// is paused no advert is asked for and no reward is handed out. The provider reports a watched
// rewarded advert on its own thread; the reward runs on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "engine/event.h"
#include "engine/step.h"
#include "ui/game_behaviour.h"

namespace lex {

class AdsController : public engine::ComponentOf<AdsController, GameBehaviour>, public SingleInstance<AdsController> {
 public:
  std::string KindName() const override { return "AdsController"; }
  // Also opens the free-coins offer whenever a purchase finds too few coins.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // After `waitSeconds`, shows an interstitial when one is ready.
  void ShowInterstitial(float waitSeconds = 0);
  // Shows a rewarded advert whose reward is `callback`; without one ready, the "NO_VIDEO_READY"
  // error dialog (and the previous reward is kept).
  void ShowRewardedAd(std::function<void()> callback);
  // This game shows no banners.
  void ShowBanner() {}
  void HideBanner() {}

  // The application went to the background (true) or came back.
  void OnApplicationPause(bool paused) { *isPaused = paused; }
  bool IsPaused() const { return *isPaused; }

  // Shared with the provider's thread, which reads it when an advert completes.
  std::shared_ptr<std::atomic<bool>> isPaused = std::make_shared<std::atomic<bool>>(false);
  std::function<void()> currentRewardedCallback;
  bool isBannerShown = false;

 private:
  engine::Step ShowInterstitialIE(float waitSeconds);
  int pauseListener_ = 0;
  engine::Subscription coinsShort_;
};

}  // namespace lex
