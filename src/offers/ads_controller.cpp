/*
 * Passes advert requests from the game to the provider and brings the provider's reports back as
 * rewards. ShowRewardedAd stores the reward, and the handler set in OnEnable later posts it to the
 * main thread's queue. The pause flag links both ways: requests test it on the main thread and the
 * handler tests it on the provider's thread.
 */
#include "offers/ads_controller.h"

#include "engine/log.h"
#include "offers/free_coins_offer.h"
#include "platform/adverts.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/prices.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {

void AdsController::Awake() {
  // Only the component that becomes the instance subscribes, so one shortage of coins does not
  // open the offer twice.
  if (!RegisterInstance(this)) return;
  coinsShort_ = engine::Subscription(Prices::coinsShort, [] { FreeCoinsOffer::Open(); });
}

void AdsController::OnEnable() {
  engine::Ref<AdsController> self(this);
  // The queue is fetched here, on the main thread, because the handler must not touch the scene
  // object from the provider's thread.
  std::shared_ptr<engine::MainThreadQueue> queue =
      Object() && Object()->OwnerRuntime() ? Object()->OwnerRuntime()->SharedQueue() : nullptr;
  // Runs on the provider's thread: only the shared pause flag is read there.
  platform::Adverts::Get().onRewardedCompleted = [self, queue, paused = isPaused](const std::string&,
                                                                                  const std::string&) {
    // A report that arrives during a pause is dropped, not put off until the game resumes.
    if (*paused || !queue) return;
    queue->Post([self] {
      if (self && self->currentRewardedCallback) self->currentRewardedCallback();
    });
  };
  pauseListener_ = platform::App::Get().onPause.AddListener([self](bool paused) {
    if (self) self->OnApplicationPause(paused);
  });
}

// Undoes both registrations of OnEnable, so enabling the component again does not leave two pause
// listeners.
void AdsController::OnDisable() {
  platform::Adverts::Get().onRewardedCompleted = nullptr;
  platform::App::Get().onPause.RemoveListener(pauseListener_);
}

void AdsController::ShowInterstitial(float waitSeconds) {
  if (IsPaused()) return;
  if (CommonData::dbUser && CommonData::dbUser->NoAds()) return;
  StartCoroutine(ShowInterstitialIE(waitSeconds));
}

engine::Step AdsController::ShowInterstitialIE(float waitSeconds) {
  co_await engine::WaitSeconds(waitSeconds);
  platform::AdvertProvider& adverts = platform::Adverts::Get();
  // Readiness is asked after the wait, since it may have changed in the meantime.
  if (adverts.IsInterstitialReady()) adverts.ShowInterstitial();
}

void AdsController::ShowRewardedAd(std::function<void()> callback) {
  if (IsPaused()) return;
  platform::AdvertProvider& adverts = platform::Adverts::Get();
  if (adverts.IsRewardedReady()) {
    // Stored before the advert starts, because the completion report runs whatever is stored here.
    currentRewardedCallback = std::move(callback);
    adverts.ShowRewarded();
    return;
  }
  engine::LogWarning("adverts", "no rewarded advert is ready");
  if (DialogController::instance)
    DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"),
                                              TextUtils::GetLocalText("NO_VIDEO_READY"), true);
}

}  // namespace lex
