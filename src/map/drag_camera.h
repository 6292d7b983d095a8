// DragCamera: the map's camera, on the main camera. It follows the player's finger up and down
// the map between a bottom bound below the path and a top bound just above the last node, hides
// the islands far from view, shows an arrow that brings the view back to the current node, and
// remembers when the map last moved so that a tap ending a drag opens nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/step.h"
#include "ui/game_behaviour.h"

namespace lex {

class DragCamera : public engine::ComponentOf<DragCamera, GameBehaviour>, public SingleInstance<DragCamera> {
 public:
  std::string KindName() const override { return "DragCamera"; }

  // --- scene values
  engine::Ref<engine::SceneObject> mapsContainer;  // holder of the islands (and the sea)
  engine::Ref<engine::SceneObject> arrowButt;
  // The open sea: the camera's backdrop while the map shows.
  engine::Color seaColor{0.165f, 0.561f, 0.796f, 1};

  // --- state
  std::vector<engine::Ref<engine::SceneObject>> maps;  // the islands: mapsContainer's children but "sea"
  float topY = 0;
  float topYWithSpace = 7;
  float botY = 0;
  bool isDragging = false;
  engine::Vec3 startDragPos;
  float camVerOffset = 5;
  double lastDragMapTime = -1e9;
  static constexpr double MIN_RECENT_MAP_DRAG_TIME = 0.3;
  float FORCE = 1.5f;
  float lastYPos = 0;
  engine::Vec3 currLevelPos;

  // Distances in world units: islands farther than this from the view's middle are hidden, and
  // the arrow shows while the current node is farther than the other.
  static constexpr float kIslandShowDistance = 20;
  static constexpr float kArrowDistance = 10;

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetTopY(float val);
  float GetTopFinalVal() const { return topYWithSpace - camVerOffset; }
  float GetBotFinalVal() const { return botY; }
  void CheckIlandsDistance(float value);
  void CheckIfNeedArrow(float value);
  void ReturnToLevelPos();
  bool WasRecentMapMove() const;

 private:
  engine::Step SetBoundsIE();
  void DragStep(engine::SceneObject* camera);
  void FollowPointer();
  double Now() const;
  void ShowSea(bool shown);

  engine::Color otherBackdrop_;
  engine::Subscription screenShown_;
};

}  // namespace lex
