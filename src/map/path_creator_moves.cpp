// PathCreator: moving on after a won level, the pin, the camera and the node effects.
#include <algorithm>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "engine/world/camera.h"
#include "map/drag_camera.h"
#include "map/map_level.h"
#include "map/node_marks.h"
#include "map/path_creator.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "puzzle/level_controller.h"
#include "ui/color_utils.h"
#include "ui/sprite_utils.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"

namespace lex {

using engine::SceneObject;

namespace {

SceneObject* MainCameraObject() {
  engine::Runtime* runtime = engine::Runtime::Current();
  engine::Camera* camera = runtime ? runtime->MainCamera() : nullptr;
  return camera ? camera->Object() : nullptr;
}

}  // namespace

// Not a plain lookup: past the path it rewrites the last node's number and text. With 50 nodes and
// 60 levels, asking for level 55 makes the last node show 55, while 61 gives nothing.
SceneObject* PathCreator::NodeForLevel(int number) {
  if (number < 1 || levels.empty()) return nullptr;
  if (number <= static_cast<int>(levels.size())) return levels[number - 1].get();
  // Past the last level of the catalogue there is nothing to carry.
  if (!LevelController::instance || number > LevelController::instance->GetLevelsCount()) return nullptr;
  SceneObject* last = levels.back().get();
  if (!last) return nullptr;
  if (auto* mapLevel = last->GetComponent<MapLevel>()) mapLevel->level = number;
  TextUtils::SetText(last->Find("text"), std::to_string(number));
  return last;
}

void PathCreator::ShowLevelsPastThePath() {
  const int current = LevelController::GetLevel();
  // PaintNode meets only numbers up to the node count, so a player beyond it has no current node
  // yet; the last one, painted as done, is turned into it below.
  if (current <= static_cast<int>(levels.size())) return;
  SceneObject* last = NodeForLevel(current);
  if (!last) return;
  ColorUtils::SetColor(last, ColorUtils::GetColor("#FFDE4F"));
  NodeMarks::MarkState(last, NodeState::Current);
  SetCurrLevelLayout(false, last);
  SetUserPinPos(last->Position());
  CenterCamOnLevel(last->Position());
}

// The level just won is already counted: after winning level 7, current is 7, the node left behind
// is levels[6] and the next is node 8.
void PathCreator::UpdateMapLevel() {
  if (!CommonData::dbUser || levels.empty()) return;
  const int current = CommonData::dbUser->CurrentLevel();
  if (current < 1) return;
  // Past the end of the path the last node stands for every level that follows.
  SceneObject* previous = current <= static_cast<int>(levels.size()) ? levels[current - 1].get() : nullptr;
  engine::Ref<SceneObject> next = NodeForLevel(current + 1);
  // After the catalogue's last level there is no next node, and pin and camera stay where they
  // are.
  if (!next) return;
  SetCurrLevelLayout(true);
  // Once the path's last node carries the next level too, previous and next are the same node,
  // which must not be painted done.
  if (previous && previous != next.get()) {
    PlayLevelObjAnim(previous, ColorUtils::GetColor("#82C526"), 0);
    NodeMarks::MarkState(previous, NodeState::Done);
  }
  const engine::Vec3 at = next->Position();
  CenterCamOnLevel(at);
  engine::Ref<PathCreator> self(this);
  // The new node is lit only from the pin's callback, not straight away. The map may be gone by
  // then, so the callback checks it first.
  SetUserPinPos(at, [self, next] {
    if (self) self->ArriveAtNode(next);
  });
}

void PathCreator::ArriveAtNode(engine::Ref<SceneObject> node) {
  if (!node) return;
  PlayLevelObjAnim(node.get(), ColorUtils::GetColor("#FFDE4F"), 1);
  NodeMarks::MarkState(node.get(), NodeState::Current);
  if (VFXUI::instance && VFXUI::effectsCanvas)
    UIAnimationUtility::AddUIPrefabAnim(VFXUI::effectsCanvas.get(), VFXUI::instance->FireworkYellow, node->Position(), -1);
  // The welcome dialog and the lifting clouds belong to an island's first level; on its other
  // nodes the cover is left alone.
  const std::string island = GetCurrUserIsland();
  if (!island.empty() && GetFirstLevelOfIsland(island) == LevelController::GetLevel()) CheckIslandFog(true, island);
}

void PathCreator::SetCurrLevelLayout(bool removeEffectInPrevLevel, SceneObject* node) {
  if (!CommonData::dbUser) return;
  const int current = CommonData::dbUser->CurrentLevel();
  if (!node) node = NodeForLevel(current + 1);
  if (SceneObject* sparkle = node ? node->Find("sparkle") : nullptr) sparkle->SetActive(true);
  if (!removeEffectInPrevLevel || current < 1 || current > static_cast<int>(levels.size())) return;
  SceneObject* previous = levels[current - 1].get();
  // Past the end of the path both can be one node, and switching off its sparkle would undo the
  // SetActive(true) above.
  if (previous && previous != node)
    if (SceneObject* sparkle = previous->Find("sparkle")) sparkle->SetActive(false);
}

void PathCreator::PlayLevelObjAnim(SceneObject* levelObj, engine::Color color, float time) {
  if (!levelObj) return;
  UIAnimationUtility::SetColor(levelObj, color, time);
  UIAnimationUtility::ScaleAppear(levelObj, 1.2f, 0.3f, true);
}

void PathCreator::CenterCamOnLevel(engine::Vec3 position) {
  SceneObject* camera = MainCameraObject();
  if (!camera) return;
  float y = position.y + 0.05f;
  // Keeps the camera within the drag limits near both ends of the path; std::clamp needs botY to
  // be no higher than the top value.
  if (DragCamera::instance) y = std::clamp(y, DragCamera::instance->botY, DragCamera::instance->GetTopFinalVal());
  const engine::Vec3 from = camera->Position();
  // A move still under way is killed first, or two tweens would set the camera's position at once.
  engine::Tweens::KillAll(camera);
  engine::Tweens::Move(camera, {from.x, y, from.z}, 1);
}

void PathCreator::SetUserPinPos(engine::Vec3 position, std::function<void()> callback) {
  // With no pin there is no move to wait for, but UpdateMapLevel depends on the callback to light
  // the new node, so it still runs.
  if (!userPin) {
    if (callback) callback();
    return;
  }
  engine::Tweens::KillAll(userPin.get());
  engine::Tweens::Move(userPin.get(), {position.x + 1.1f, position.y + 0.05f, position.z}, 1).OnKill(std::move(callback));
}

void PathCreator::SetPlayerImage(engine::Behaviour* host) {
  SceneObject* picture = userPin ? userPin->Find("user_img_container/user_img") : nullptr;
  if (!picture) return;
  const std::string url = CommonData::dbUser ? CommonData::dbUser->PhotoUrl() : "";
  // Without a picture the pin shows its own drawing through the empty window.
  if (auto* image = picture->GetComponent<engine::Image>()) image->sprite = nullptr;
  picture->SetActive(!url.empty());
  if (!url.empty()) SpriteUtils::SetImageFromURL(host ? host : this, picture, url, true);
}

void PathCreator::MoveCameraToVIPIsland(std::function<void()> callback) {
  SceneObject* camera = MainCameraObject();
  SceneObject* vip = MapRoot()->Find("vip");
  // The callback runs even when there is nowhere to go, so what the caller planned after the
  // camera move is not held up.
  if (!camera || !vip) {
    engine::LogWarning("map", "no VIP island to bring the camera to");
    if (callback) callback();
    return;
  }
  const engine::Vec3 from = camera->Position();
  engine::Tweens::KillAll(camera);
  // Only y changes, and unlike in CenterCamOnLevel the target is not clamped to the drag limits.
  engine::Tweens::Move(camera, {from.x, vip->Position().y, from.z}, 0.35f).OnKill(std::move(callback));
}

}  // namespace lex
