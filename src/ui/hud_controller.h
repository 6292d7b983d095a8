// HUDController: the heads-up display over the map, the board and the fortune area. Its seven
// groups (coin counter, map button, general buttons, video button, arrow, special buttons with
// the brain bar and fortune button, the fortune area's spin counter) are shown per screen.
#pragma once

#include <string>
#include <vector>

#include "app/game_behaviour.h"
#include "engine/template.h"

namespace lex {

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

 private:
  void ShowOnly(const std::vector<HUDTypes>& groups);
};

}  // namespace lex
