#include "social/social_listeners.h"

#include <optional>
#include <vector>

#include "backend/database_manager.h"
#include "backend/push_channel.h"
#include "player/not_built_yet.h"
#include "player/player_api.h"
#include "player/user_fortune_data.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

// A reward card whose button pays the coins.
void OfferCoinsReward(float coins) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  dialogs->PromotionDialog(TextUtils::GetLocalText("REWARD"), dialogs->coinsEffects,
                           TextUtils::GetLocalText("TAKE_REWARD"), coins, std::nullopt, std::nullopt, std::nullopt,
                           TextUtils::GetLocalText("GET"), [coins] { PlayerAPI::AddCoins(coins, true, true); });
}

// A reward card whose button goes to the fortune area and adds the spins there.
void OfferSpinsReward(int spins) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  dialogs->PromotionDialog(
      TextUtils::GetLocalText("REWARD"), dialogs->spinEffects, TextUtils::GetLocalText("TAKE_REWARD"),
      static_cast<float>(spins), std::nullopt, std::nullopt, std::nullopt, TextUtils::GetLocalText("GET"), [spins] {
        if (ScreenController::instance)
          ScreenController::instance->GoToFortuneArea([spins] { UserFortuneData::ChangeFortuneSpin(spins); });
      });
}

// Kept for the whole process and never destroyed, so no subscription outlives its event.
std::vector<engine::Subscription>& Subscriptions() {
  static auto* subscriptions = new std::vector<engine::Subscription>;
  return *subscriptions;
}

}  // namespace

void ListenToSocialNews() {
  std::vector<engine::Subscription>& listening = Subscriptions();
  listening.clear();
  listening.emplace_back(ScreenController::screenShown, [](ScreenController::Screens screen) {
    EventController::SetCurrScreen(ScreenController::ScreenName(screen));
  });
  listening.emplace_back(PushChannel::tokenReceived,
                         [](const std::string& token) { EventController::UpdateDeviceToken(token); });
  listening.emplace_back(PushChannel::coinsRewardReceived, OfferCoinsReward);
  listening.emplace_back(PushChannel::spinsRewardReceived, OfferSpinsReward);
  listening.emplace_back(DatabaseManager::servicesConnected,
                         [] { LogNotBuiltYet("DynamicLinkController.InitDynamicLink"); });
}

}  // namespace lex
