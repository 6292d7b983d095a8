/*
 * Offers coins for a watched advert and pays them out. Open only shows the dialog; its button
 * hands Reward to AdsController, which runs it once the provider reports the advert as watched.
 */
#include "offers/free_coins_offer.h"

#include <optional>

#include "offers/ads_controller.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {

void FreeCoinsOffer::Open() {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  dialogs->PromotionDialog(TextUtils::GetLocalText("EARN_FREE_COINS"), dialogs->videoEffects, std::nullopt,
                           static_cast<float>(Prices::VIDEO_PROMOTION), std::nullopt, std::nullopt, std::nullopt,
                           TextUtils::GetLocalText("WATCH"), [] {
                             // Looked up at the click rather than when the dialog opens, as the
                             // controller may be gone by then.
                             if (AdsController::instance) AdsController::instance->ShowRewardedAd(Reward);
                           });
}

void FreeCoinsOffer::Reward() {
  // The same constant as in the dialog, so the player gets the amount that was promised.
  const float coins = static_cast<float>(Prices::VIDEO_PROMOTION);
  PlayerAPI::AddCoins(coins, true, true);
  // The offer shows its gain a second time, on top of the fly-in of AddCoins.
  PlayerAPI::coinsGained.Invoke(coins);
  EventController::LogPromotionWatchVideo();
}

}  // namespace lex
