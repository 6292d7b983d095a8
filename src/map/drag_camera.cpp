/*
 * Moves the map camera with the finger and keeps the islands and the arrow in step with its
 * height. Start waits for the path creator and takes the scroll bounds from the path's ends. Each
 * frame Update first reacts to a changed camera height, whatever changed it, then handles the
 * pointer. Drags and the arrow both move the camera through tweens, so each ends the running tween
 * before it starts its own.
 */
#include "map/drag_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/world/camera.h"
#include "map/path_creator.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/screen_controller.h"

namespace lex {

using engine::SceneObject;

namespace {

bool DialogOpen() { return DialogController::instance && DialogController::instance->IsDialogActive(); }

bool OnMap() { return ScreenController::currScreen == ScreenController::Screens::Maps; }

}  // namespace

void DragCamera::Awake() {
  if (!RegisterInstance(this)) return;
  // The scene's own backdrop is kept before the sea first replaces it, so that leaving the map can
  // bring it back.
  if (auto* camera = Object()->GetComponent<engine::Camera>()) otherBackdrop_ = camera->backgroundColor;
  screenShown_ = engine::Subscription(ScreenController::screenShown, [this](ScreenController::Screens screen) {
    ShowSea(screen == ScreenController::Screens::Maps);
  });
}

// The sea is the camera's clear colour rather than a sprite the size of the world, which would
// cost a full screen of pixels (and, stretched, far more) every frame.
void DragCamera::ShowSea(bool shown) {
  if (auto* camera = Object()->GetComponent<engine::Camera>()) camera->backgroundColor = shown ? seaColor : otherBackdrop_;
}

void DragCamera::Start() { StartCoroutine(SetBoundsIE()); }

engine::Step DragCamera::SetBoundsIE() {
  maps.clear();
  if (mapsContainer)
    for (SceneObject* island : mapsContainer->Children())
      if (island->Name() != "sea") maps.emplace_back(island);
  // Start may run before the path creator exists, and the bounds can't be read until it does.
  co_await engine::WaitUntil([] { return static_cast<bool>(PathCreator::instance); });
  const std::vector<engine::Vec3> path = PathCreator::instance->PathPoints();
  if (!path.empty()) {
    // The bottom bound holds for the camera's centre. For a path from y 0 to 100 it is -35, while
    // topY becomes 100 and topYWithSpace 107.
    botY = path.front().y - 35;
    SetTopY(path.back().y);
  }
  // Half the view's height. The top bound subtracts it, so the view's upper edge, not its centre,
  // stops at topYWithSpace: with 107 and a size of 5 the centre stops at 102.
  if (auto* camera = Object()->GetComponent<engine::Camera>()) camVerOffset = camera->orthographicSize;
  lastYPos = Object()->Position().y;
}

double DragCamera::Now() const { return Object()->OwnerRuntime()->RealtimeSinceStartup(); }

void DragCamera::SetTopY(float val) {
  topY = val;
  topYWithSpace = val + 7;
}

// The start value of -1e9 makes this false until a drag has been recorded.
bool DragCamera::WasRecentMapMove() const { return Now() - lastDragMapTime <= MIN_RECENT_MAP_DRAG_TIME; }

void DragCamera::Update() {
  SceneObject* camera = Object();
  const float y = camera->Position().y;
  if (y != lastYPos) {
    lastYPos = y;
    CheckIlandsDistance(y);
    CheckIfNeedArrow(y);
  }
  DragStep(camera);
}

void DragCamera::DragStep(SceneObject* camera) {
  engine::InputRouter& input = camera->OwnerRuntime()->Input();
  // Following comes before the press and release checks: the frame of the press only records the
  // start point, and the frame of the release still follows once. Dialog, interface and screen are
  // tested every frame, so a drag pauses while one of them stands in the way.
  if (!DialogOpen() && !input.IsPointerOverUI() && isDragging && OnMap()) FollowPointer();
  if (input.PointerWentDown()) {
    startDragPos = input.WorldPointUnderPointer();
    isDragging = true;
  }
  if (input.PointerWentUp()) isDragging = false;
}

// The world point under the finger is taken through the moving camera, so the camera settles
// where the map stands still under the finger.
void DragCamera::FollowPointer() {
  SceneObject* camera = Object();
  const engine::Vec3 pointer = camera->OwnerRuntime()->Input().WorldPointUnderPointer();
  // With FORCE 1.5, a press at y 10 and a finger now at 12 give -3: the camera goes down, and the
  // point under the finger falls back towards 10.
  const float amount = (startDragPos.y - pointer.y) * FORCE;
  const engine::Vec3 at = camera->Position();
  // std::clamp needs its lower bound not above the upper one; the max ensures that when the path
  // is shorter than the view.
  const float target = std::clamp(at.y + amount, botY, std::max(botY, GetTopFinalVal()));
  engine::Tweens::KillAll(camera);
  engine::Tweens::Move(camera, {at.x, target, at.z}, 0.25f);
  if (amount > 0.15f) lastDragMapTime = Now();
}

// Leaves the islands as they are until the levels have finished loading. An island at exactly the
// show distance stays visible.
void DragCamera::CheckIlandsDistance(float value) {
  if (!PathCreator::finishedLoadingLevels) return;
  for (auto& island : maps)
    if (island) island->SetActive(std::abs(island->Position().y - value) <= kIslandShowDistance);
}

void DragCamera::CheckIfNeedArrow(float value) {
  PathCreator* path = PathCreator::instance.get();
  if (!CommonData::dbUser || !path || !arrowButt) return;
  const int current = CommonData::dbUser->CurrentLevel();
  // No arrow is worked out for level 0, nor for a level without a node in the list, which also
  // keeps the index in range.
  if (current == 0 || current >= static_cast<int>(path->levels.size()) || !path->levels[current]) return;
  // Stored for ReturnToLevelPos, which goes to the node found by the latest check.
  currLevelPos = path->levels[current]->Position();
  if (std::abs(currLevelPos.y - value) <= kArrowDistance) {
    arrowButt->SetActive(false);
    return;
  }
  // A node at y 50 seen from 38 is 12 away, beyond the limit of 10, and lies above, so the arrow
  // turns by 180 degrees. From 40 the distance is exactly 10 and the arrow hides.
  arrowButt->SetLocalRotation(currLevelPos.y > value ? 180.0f : 0.0f);
  if (OnMap()) arrowButt->SetActive(true);
  engine::Ref<DragCamera> self(this);
  SceneObjectExtension::AddButtonListener(arrowButt.get(), [self] {
    if (self) self->ReturnToLevelPos();
  }, true);
}

void DragCamera::ReturnToLevelPos() {
  if (DialogOpen()) return;
  SceneObject* camera = Object();
  engine::Tweens::KillAll(camera);
  engine::Tweens::MoveY(camera, currLevelPos.y, 1);
  if (arrowButt) arrowButt->SetActive(false);
}

}  // namespace lex
