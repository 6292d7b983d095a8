/*
 * Routes events from screens, push messages, the database services and the server dialogs to the
 * social code. The handlers run only when their event fires, and stay connected through the
 * subscriptions held in one process-wide list.
 */
#include "social/social_listeners.h"

#include <vector>

#include "backend/database_manager.h"
#include "backend/push_channel.h"
#include "player/custom_dialog_api.h"
#include "social/dynamic_link_controller.h"
#include "social/event_controller.h"
#include "social/social_dialogs.h"
#include "ui/screen_controller.h"

namespace lex {

namespace {

// Kept for the whole process and never destroyed, so no subscription outlives its event.
std::vector<engine::Subscription>& Subscriptions() {
  static auto* subscriptions = new std::vector<engine::Subscription>;
  return *subscriptions;
}

}  // namespace

void ListenToSocialNews() {
  std::vector<engine::Subscription>& listening = Subscriptions();
  // Without this a second call would leave two handlers on each event, and one coins reward would
  // be handled twice.
  listening.clear();
  listening.emplace_back(ScreenController::screenShown, [](ScreenController::Screens screen) {
    EventController::SetCurrScreen(ScreenController::ScreenName(screen));
  });
  listening.emplace_back(PushChannel::tokenReceived,
                         [](const std::string& token) { EventController::UpdateDeviceToken(token); });
  listening.emplace_back(PushChannel::coinsRewardReceived, DynamicLinkController::HandleCoinsReward);
  listening.emplace_back(PushChannel::spinsRewardReceived, DynamicLinkController::HandleSpinsReward);
  listening.emplace_back(DatabaseManager::servicesConnected, [] {
    // The instance is looked up when the event fires, so the controller may be created after this
    // subscription is made.
    if (DynamicLinkController::instance) DynamicLinkController::instance->InitDynamicLink();
  });
  listening.emplace_back(CustomDialogAPI::dialogsRead, [] { SocialDialogs::OpenCustomDialog(true); });
}

}  // namespace lex
