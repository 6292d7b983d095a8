// MapController: a map drawn on the screen instead of in the world, as a column of screen-high
// background panels that the finger scrolls up and down between the first panel and the last.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/step.h"
#include "ui/game_behaviour.h"

namespace lex {

class MapController : public engine::ComponentOf<MapController, GameBehaviour> {
 public:
  std::string KindName() const override { return "MapController"; }

  // --- scene values
  engine::Ref<engine::SceneObject> backgroundObj;  // the panels, first at the bottom
  engine::Ref<engine::SceneObject> mapContainer;   // what scrolls

  float bottomY = 0;
  float topY = 0;
  static constexpr float kNoPointer = -1234;

  void Start() override;
  uint32_t PointerEvents() const override { return engine::kPointerDrag | engine::kPointerUp; }
  void OnDrag(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;

  // Gives every panel the height of this object's rectangle; answers that height.
  float SetHeightAsScreen();

 private:
  engine::Step SetUpIE();
  engine::Vec2 lastPointer_{kNoPointer, 0};
};

}  // namespace lex
