/*
 * Turns news from the rest of the game into changes on the display and sends button presses back
 * out. Awake registers the instance, subscribes to the events and wires the fortune and social
 * buttons; the map and video buttons are wired by separate calls. A shown screen passes through
 * ShowScreenLayout to the method for that screen, which gives ShowOnly its list of groups. The
 * groups live in hudContainers, whose order must match HUDTypes, and GetHUD looks them up by type.
 */
#include "app/hud_controller.h"

#include "engine/log.h"
#include "fortune/fortune_wheel_manager.h"
#include "backend/custom_dialog.h"
#include "offers/ads_controller.h"
#include "offers/store_dialog.h"
#include "player/common_data.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "puzzle/level_play_dialogs.h"
#include "social/social_dialogs.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"
#include "ui/vfx_ui.h"

namespace lex {

using engine::SceneObject;

void HUDController::Awake() {
  // When registration is refused, this component stops here: it hears no events, wires no buttons
  // and leaves the shared effects canvas alone.
  if (!RegisterInstance(this)) return;
  VFXUI::effectsCanvas = HUDCanvas;
  Listen();
  SetFortuneButtons();
  SetSocialButtons();
}

// The handlers capture this object, so the subscriptions are kept in the listening_ member and not
// as locals.
void HUDController::Listen() {
  using Screens = ScreenController::Screens;
  listening_.emplace_back(ScreenController::screenShown, [this](Screens screen) { ShowScreenLayout(screen); });
  listening_.emplace_back(ScreenController::fortuneAreaLeft, [this] { SetFortuneIcon(); });
  listening_.emplace_back(PlayerAPI::coinsChanged, [this](float coins) { ChangeTextEffect(coins); });
  listening_.emplace_back(PlayerAPI::coinsGained, [this](float coins) { AddCoinAnim(coins); });
  listening_.emplace_back(SettingsPrefs::spinCountChanged, [this](std::int32_t spins) { SetFortuneSpins(spins); });
  // Spins fly in only where their counter shows: one, however many were gained.
  listening_.emplace_back(UserFortuneData::spinsGained, [this](int) {
    if (ScreenController::currScreen == Screens::FortuneArea) StartCoroutine(AddSpinAnimIE(1));
  });
  listening_.emplace_back(FortuneWheelManager::exitShown, [this](bool shown) {
    SceneObjectExtension::SetActive(FindInGroup(HUDTypes::FortuneHUD, "fortune_exit"), shown);
  });
  listening_.emplace_back(LevelPlayDialogs::brainPointsCredited, [this](const BrainData& brainData, float before) {
    UpdateBrain(brainData, before);
  });
  listening_.emplace_back(SocialDialogs::customDialogShown,
                          [this](const CustomDialog& customDialog) { AddPromotionEventButtons(customDialog); });
}

void HUDController::SetSocialButtons() {
  SceneObjectExtension::AddButtonListener(FindInGroup(HUDTypes::GeneralButtons, "options_button"),
                                          [] { SocialDialogs::OptionsDialog(); }, true);
  SceneObjectExtension::AddButtonListener(FindInGroup(HUDTypes::GeneralButtons, "leaderboard_button"),
                                          [] { SocialDialogs::OpenUserLeaderboard("General"); }, true);
  SceneObjectExtension::AddButtonListener(GetHUD(HUDTypes::CoinsContainer), [] { StoreDialog::Open(); }, true);
}

// There is no default case, so a screen without one here would keep the previous layout.
void HUDController::ShowScreenLayout(ScreenController::Screens screen) {
  switch (screen) {
    case ScreenController::Screens::AuthCanvas: AuthHUD(); break;
    case ScreenController::Screens::BoardCanvas: BoardHUD(); break;
    case ScreenController::Screens::Maps: MapHUD(); break;
    case ScreenController::Screens::FortuneArea: FortuneHUD(); break;
  }
}

// Passes the group list and the canvas through the map; another scene reference added to this
// class would need the same step.
void HUDController::RemapReferences(const engine::ObjectMap& map) {
  for (auto& group : hudContainers) group = Remapped(group, map);
  HUDCanvas = Remapped(HUDCanvas, map);
}

// An index past the end of the list and an empty entry are treated alike. With five groups in the
// list, FortuneHUD (6) logs index 6 and a size of 5 and gives nullptr, so callers that use the
// result directly must test it.
engine::SceneObject* HUDController::GetHUD(HUDTypes type) const {
  size_t index = static_cast<size_t>(type);
  engine::SceneObject* group = index < hudContainers.size() ? hudContainers[index].get() : nullptr;
  if (!group)
    engine::LogError("hud", "the scene gives no display group at index " + std::to_string(index) + " (the list holds " +
                                std::to_string(hudContainers.size()) + ")");
  return group;
}

void HUDController::AuthHUD() { ShowOnly({}); }

void HUDController::ResetAll() { ShowOnly({}); }

void HUDController::MapHUD() {
  ShowOnly({HUDTypes::CoinsContainer, HUDTypes::GeneralButtons, HUDTypes::VideoButton, HUDTypes::SpecialButtons});
}

void HUDController::BoardHUD() { ShowOnly({HUDTypes::CoinsContainer, HUDTypes::MapButton}); }

void HUDController::FortuneHUD() { ShowOnly({HUDTypes::CoinsContainer, HUDTypes::FortuneHUD}); }

// Only switches groups on; whatever was showing stays. Use ShowOnly to replace a layout.
void HUDController::SetActiveAll(const std::vector<HUDTypes>& groups) {
  for (HUDTypes type : groups) SceneObjectExtension::SetActive(GetHUD(type), true);
}

void HUDController::ShowOnly(const std::vector<HUDTypes>& groups) {
  // Hiding comes first, since the other order would hide the groups just shown. Going from map to
  // board, the general, video and special buttons go off and stay off, while the coin counter goes
  // off and on again. The list is walked directly, so empty entries are not logged at this step.
  for (auto& group : hudContainers) SceneObjectExtension::SetActive(group.get(), false);
  SetActiveAll(groups);
}

void HUDController::SetMapButton() {
  SceneObjectExtension::AddButtonListener(
      GetHUD(HUDTypes::MapButton),
      [] {
        // The controller is looked up on each press, so the button can be wired before the
        // controller exists.
        if (ScreenController::instance) ScreenController::instance->GoToMap(nullptr);
        else engine::LogError("hud", "the map button needs the screen controller");
      },
      true);
}

// The label is fixed when this runs, but the payment reads VID_BUTT_COINS when the advert's reward
// callback runs. With a value of 50 the label reads "+50" and the callback adds 50 coins. If the
// value changes, call this again so that the label agrees with the payment.
void HUDController::SetVideoButton() {
  SceneObject* button = GetHUD(HUDTypes::VideoButton);
  if (!button) return;
  TextUtils::SetText(button->Find("coins_container/coins_text"), "+" + TextUtils::ShortestDecimal(Prices::VID_BUTT_COINS), true);
  SceneObjectExtension::AddButtonListener(
      button,
      [] {
        if (!AdsController::instance) return;
        AdsController::instance->ShowRewardedAd([] { PlayerAPI::AddCoins(Prices::VID_BUTT_COINS, true, true); });
      },
      true);
}

void HUDController::SetFortuneButtons() {
  // Makes a press handler from a ScreenController method. It captures only the method, so the
  // instance is found, or its absence logged, at the time of the press.
  auto toScreens = [](void (ScreenController::*go)()) {
    return [go] {
      if (ScreenController::instance) (ScreenController::instance.get()->*go)();
      else engine::LogError("hud", "the fortune buttons need the screen controller");
    };
  };
  SceneObject* button = GetFortuneHUD();
  if (button) SceneObjectExtension::AddButtonListener(button, toScreens(&ScreenController::GoToFortuneArea), true);
  SceneObject* exit = FindInGroup(HUDTypes::FortuneHUD, "fortune_exit");
  if (exit) SceneObjectExtension::AddButtonListener(exit, toScreens(&ScreenController::ExitFortuneArea), true);
}

void HUDController::SetFortuneIcon() {
  SceneObject* fortune = GetFortuneHUD();
  if (!fortune) return;
  // Stays false while there are no settings to read, so the bar is then hidden and not left as it
  // was.
  bool show = false;
  if (CommonData::settingsPrefs) {
    const UserFortuneData& record = CommonData::settingsPrefs->GetUserFortuneData();
    // The limit is exclusive: an intact bank with 1000 coins hides the bar and one with 1001 shows
    // it; a broken bank hides it whatever it holds.
    show = !record.IsPiggyBroke() && record.PiggyCoinsNum() > 1000;
  }
  SceneObjectExtension::SetActive(fortune->Find("promotion_bar"), show);
}

}  // namespace lex
