// HUDController: the heads-up display over the map, the board and the fortune area. Its seven
// groups (coin counter, map button, general buttons, video button, arrow, special buttons with
// the brain bar and fortune button, the fortune area's spin counter) are shown per screen.
// It also runs the fly-ins when coins, spins or brain points are gained, keeps the brain bar
// and the spin count up to date, and shows a countdown icon for each server promotion shown.
// It sits above everything it shows and hears their news: the screen shown, coins changed and
// gained, spins counted and gained, brain points credited, the fortune wheel turning (its exit
// hides meanwhile).
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/step.h"
#include "engine/template.h"
#include "ui/game_behaviour.h"
#include "ui/screen_controller.h"

namespace lex {

class BrainData;
class CustomDialog;

class HUDController : public engine::ComponentOf<HUDController, GameBehaviour>, public SingleInstance<HUDController> {
 public:
  // The index into `hudContainers`.
  enum class HUDTypes {
    CoinsContainer = 0,  // "coins_text", "coins_icon"
    MapButton = 1,       // the group is a button
    GeneralButtons = 2,  // "daily_button" with "time_text"
    VideoButton = 3,     // the group is a button; "coins_container/coins_text"
    ArrowButton = 4,
    SpecialButtons = 5,  // "brain", "fortune_button", the promotion icons
    FortuneHUD = 6,      // "spins_container" ("spins_text", "spins_icon"), "fortune_exit"
  };
  static constexpr int kGroupCount = 7;

  std::string KindName() const override { return "HUDController"; }

  std::vector<engine::Ref<engine::SceneObject>> hudContainers;  // by HUDTypes
  engine::Ref<engine::SceneObject> HUDCanvas;                   // where fly-in copies go
  engine::Template packIconPrefab;                              // a promotion icon

  void Awake() override;
  void RemapReferences(const engine::ObjectMap& map) override;

  // The group object; nullptr and a log line when the scene lacks it.
  engine::SceneObject* GetHUD(HUDTypes type) const;

  // Each shows the groups of its screen and hides the others.
  void AuthHUD();
  void ResetAll();
  void MapHUD();
  void BoardHUD();
  void FortuneHUD();
  void SetActiveAll(const std::vector<HUDTypes>& groups);

  // The map button takes the player back to the map.
  void SetMapButton();
  // The video button shows its coins and plays a rewarded advert that pays them.
  void SetVideoButton();
  // The fortune button's bar shows while an intact piggy bank holds more than 1000 coins.
  void SetFortuneIcon();
  // The fortune button opens the fortune area, its exit goes back to the map (set when the HUD
  // wakes).
  void SetFortuneButtons();
  // The options and leaderboard buttons, and the coin counter that opens the store.
  void SetSocialButtons();

  // --- coins
  // The counter slides to the new balance.
  void ChangeTextEffect(float coins);
  // Coins fly from the middle to the counter (at most 6), then the "+N" label.
  void AddCoinAnim(float coins);
  engine::Step AddCoinAnimIE(float coins);
  void NumberTextEffect(int coinsToAdd);

  // --- brain bar
  engine::SceneObject* GetBrainHUD() const;
  // `oldBrainPoints` (0 or more) is the earned total before the points just earned: the bar
  // starts there and the fly-in adds the difference.
  void UpdateBrain(const std::optional<BrainData>& brainData, float oldBrainPoints = -1);
  engine::Step AddBrainsAnimIE(int pointsToAdd, BrainData brainData);

  // --- fortune
  engine::SceneObject* GetFortuneHUD() const;
  void SetFortuneSpins(int value);
  engine::Step AddSpinAnimIE(int spins);

  // --- server promotions
  // An icon for a shown server dialog, with its countdown; nothing without an icon address.
  void AddPromotionEventButtons(const CustomDialog& customDialog);
  // Remembers when the promotion was first shown and starts the countdown ticker.
  void SavePromotionTime(const std::string& promotionTitle);
  // Every second on the map: each icon shows the time left; an expired one goes.
  void UpdatePromotionEventTime();

 private:
  void ShowOnly(const std::vector<HUDTypes>& groups);
  engine::SceneObject* FindInGroup(HUDTypes type, const std::string& path) const;
  // A copy of `prefab` that fades in from the middle of the HUD, flies to `target`, presses it
  // and goes (the coin and spin fly-ins).
  void FlyIn(const engine::Template& prefab, engine::SceneObject* target);
  static void CalmArrival(engine::SceneObject* copy, engine::SceneObject* target);
  engine::Step PromotionTickerIE();
  void ShowBrainPoints(engine::SceneObject* brain, const BrainData& brainData, float oldBrainPoints);

  void Listen();
  void ShowScreenLayout(ScreenController::Screens screen);

  std::vector<engine::Subscription> listening_;
  engine::StepHandle slidingCoins_;
  bool promotionTickerRuns_ = false;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace lex
