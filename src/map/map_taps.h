// MapTaps: taps on the map's own objects (level nodes, upgrade items, the laboratory), which are
// world sprites with colliders rather than interface elements. A tap is a press and a release
// on the same object, away from every interface element; the object's MapTapTarget answers it.
#pragma once

#include <string>

#include "ui/game_behaviour.h"

namespace lex {

// A component of the map that a tap on its object's collider reaches.
class MapTapTarget {
 public:
  virtual ~MapTapTarget() = default;
  virtual void OnMapTap() = 0;
};

class MapTaps : public engine::ComponentOf<MapTaps, GameBehaviour> {
 public:
  std::string KindName() const override { return "MapTaps"; }
  void Update() override;

  // The tap target of the topmost collider under a world point below `root`, or nullptr.
  static MapTapTarget* TargetAt(const engine::SceneObject& root, engine::Vec2 worldPoint);

 private:
  engine::Ref<engine::Component> pressed_;
};

}  // namespace lex
