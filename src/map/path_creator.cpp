/*
 * Builds the row of level nodes on the world map and hooks the map to the board's events. A build
 * waits for the map's colliders, walks the path, and for each point within the catalogue takes a
 * node, paints it by the player's progress and files it under the land or sea beneath. The
 * finishing steps come last because they read the full node list and the island lists gathered on
 * the way. A rebuild restarts the counters and reuses the nodes by index.
 */
#include "map/path_creator.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/world/animator.h"
#include "engine/world/collider2d.h"
#include "engine/world/sprite_renderer.h"
#include "map/drag_camera.h"
#include "map/map_dialogs.h"
#include "map/map_level.h"
#include "map/node_marks.h"
#include "map/node_spacing.h"
#include "map/upgrade_items_controller.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "puzzle/board_ui.h"
#include "puzzle/level_controller.h"
#include "ui/color_utils.h"
#include "ui/comfort.h"
#include "ui/text_utils.h"

namespace lex {

using engine::SceneObject;

namespace {

constexpr engine::Color kLockedGrey{0.5f, 0.5f, 0.5f, 1};

int CatalogueCount() { return LevelController::instance ? LevelController::instance->GetLevelsCount() : 0; }

bool TagHas(const SceneObject& object, const char* word) { return object.Tag().find(word) != std::string::npos; }

}  // namespace

void PathCreator::Awake() {
  if (!RegisterInstance(this)) return;
  waypoints.clear();
  for (SceneObject* point : Object()->Children()) waypoints.emplace_back(point);
  Listen();
}

void PathCreator::Listen() {
  listening_.emplace_back(LevelController::mapLevelCompleted, [this] { UpdateMapLevel(); });
  listening_.emplace_back(BoardUI::vipDataChanged, [this] { SetVIPData(); });
  listening_.emplace_back(Comfort::changed, [this](const ComfortOptions& options) {
    for (const auto& node : levels) NodeMarks::Follow(node.get(), options.colourBlindSafe);
  });
  listening_.emplace_back(BoardUI::vipIslandTriggered, [this](const std::string& trigger) {
    SceneObject* vip = GetVIPIsland();
    if (auto* animator = vip ? vip->GetComponent<engine::Animator>() : nullptr) animator->SetTrigger(trigger);
    else engine::LogWarning("map", "the VIP island has no animator for \"" + trigger + "\"");
  });
  // These two hooks sit on BoardUI and are not held in listening_, so they carry a checked
  // reference to the map instead of a bare this. With the map gone, arrived still runs, so that
  // the caller's next step is not lost.
  engine::Ref<PathCreator> self(this);
  BoardUI::moveCameraToVIPIsland = [self](std::function<void()> arrived) {
    if (self) self->MoveCameraToVIPIsland(std::move(arrived));
    else if (arrived) arrived();
  };
  BoardUI::islandLevelsOf = [self](int level) -> std::optional<std::pair<int, int>> {
    if (!self) return std::nullopt;
    std::string island = self->GetCurrUserIsland(level);
    return island.empty() ? std::nullopt : self->GetFirstAndLastLevelsOfIsland(island);
  };
}

void PathCreator::OnDestroy() {
  // Only the registered instance may clear the hooks; a duplicate going away would otherwise cut
  // off the live map.
  if (instance.get() != this) return;
  BoardUI::moveCameraToVIPIsland = nullptr;
  BoardUI::islandLevelsOf = nullptr;
  finishedLoadingLevels = false;
}

SceneObject* PathCreator::MapRoot() const { return Object()->Parent() ? Object()->Parent() : Object(); }

std::vector<engine::Vec3> PathCreator::PathPoints() const {
  std::vector<engine::Vec3> points;
  for (const auto& point : waypoints)
    if (point) points.push_back(point->Position());
  return points;
}

// Measured on the prototype, which is created here if nothing has needed it yet. A sprite 2 high
// at a world scale of 0.5 spaces the nodes for a height of 1.
float PathCreator::NodeHeight() {
  SceneObject* prototype = nodePrototype_ ? nodePrototype_.get() : NewNode();
  auto* sprite = prototype ? prototype->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (!sprite) {
    engine::LogError("map", "the level node template has no sprite to space the nodes by");
    return 1;
  }
  return sprite->LocalBounds().height * prototype->LossyScale().y;
}

// --- the build

engine::Step PathCreator::CalculateLevelPathIE(bool again) {
  if (waypoints.empty()) {
    engine::LogError("map", "the map's path has no points; no level nodes are placed");
    co_return;
  }
  const engine::Vec3 first = waypoints.front()->Position();
  if (!again) {
    engine::Runtime* runtime = Object()->OwnerRuntime();
    const double giveUpAt = runtime->GameTime() + kCollidersWaitSeconds;
    // The wait ends when a collider lies under the first point or the time limit passes. Running
    // out of time does not stop the build: the nodes are still placed, but those with no collider
    // beneath stay unfiled.
    co_await engine::WaitUntil([this, first, runtime, giveUpAt] {
      return IsRaycastingOnMap(first) || runtime->GameTime() > giveUpAt;
    });
    if (!IsRaycastingOnMap(first)) engine::LogError("map", "no land or sea under the path's first point; the nodes are filed under no island");
  } else {
    // The counter still holds the end of the last build; without the reset the walk would not
    // start at entry 0 of levels.
    mapPointsCounter = 0;
  }
  PlaceNodes(again);
  FinishBuild();
}

void PathCreator::PlaceNodes(bool again) {
  CollectMapColliders();
  prePlaced_.clear();
  if (tempLevels)
    for (SceneObject* placed : tempLevels->Children()) prePlaced_.emplace_back(placed);
  levelNum = 0;
  const std::vector<engine::Vec3> path = PathPoints();
  const float nodeHeight = NodeHeight();
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const int count = NodeCountBetween(path[i], path[i + 1], nodeHeight);
    for (int j = 0; j < count; ++j) {
      // The factor stops short of 1: for 4 nodes it runs 0, 0.25, 0.5, 0.75. The pair's end is
      // left to the next pair, or to the single call after the loop, so a shared point is not used
      // twice.
      InstantiateLevel(engine::Lerp(path[i], path[i + 1], static_cast<float>(j) / static_cast<float>(count)), again);
      ++mapPointsCounter;
    }
  }
  InstantiateLevel(path.back(), again);
  const int catalogue = CatalogueCount();
  if (static_cast<int>(levels.size()) != catalogue)
    engine::LogWarning("map", "the path holds " + std::to_string(levels.size()) + " nodes for " + std::to_string(catalogue) +
                                  " levels" + (catalogue > static_cast<int>(levels.size()) ? "; the last node carries the levels past it" : ""));
}

void PathCreator::FinishBuild() {
  for (auto& node : levels)
    if (auto* collider = node ? node->GetComponent<engine::CircleCollider2D>() : nullptr) collider->SetEnabled(true);
  if (!levels.empty() && DragCamera::instance) DragCamera::instance->SetTopY(levels.back()->Position().y);
  if (tempLevels) tempLevels->SetActive(false);
  // A run of levels is filed only when the ground changes, so an island at the path's end is still
  // pending; the empty hit closes it. The fog check and the welcome dialog's island lookup below
  // read landLevels, so this has to come first.
  SetMapLevelsList(nullptr);
  CreateCloudsLimit();
  if (UpgradeItemsController::instance) {
    if (CommonData::dbUpgradeItem) UpgradeItemsController::instance->SetUpgradeItems(*CommonData::dbUpgradeItem);
    UpgradeItemsController::instance->AddStarsToAllIslands();
  }
  CheckIslandFog(false);
  SetVIPIsland();
  // The VIP cover belongs to no entry of landLevels, so CheckIslandFog passes it by and it is
  // lifted here.
  if (CommonData::dbUser && CommonData::dbUser->IsVIP())
    if (SceneObject* vip = GetVIPIsland()) StartCoroutine(RemoveIslandFogIE(vip->Find("cover"), false));
  if (CommonData::dbUser && CommonData::dbUser->CurrentLevel() == 0)
    MapDialogs::OpenWelcomeDialog(GetCurrUserIsland(), nullptr);
  ShowLevelsPastThePath();
  finishedLoadingLevels = true;
}

void PathCreator::InstantiateLevel(engine::Vec3 position, bool again) {
  // Points past the catalogue give no node. The check also covers the later use of
  // LevelController::instance: with no controller the count is 0 and the method returns here.
  if (mapPointsCounter >= CatalogueCount()) return;
  const int number = ++levelNum;
  // levelNum has just been raised, so it is one ahead of mapPointsCounter: at the third point they
  // are 3 and 2, and a rebuild takes levels[2].
  SceneObject* node = TakeNode(again && mapPointsCounter < static_cast<int>(levels.size()));
  if (!node) return;
  if (auto* mapLevel = node->GetComponent<MapLevel>()) mapLevel->level = number;
  node->SetName("node_" + std::to_string(number));
  TextUtils::SetText(node->Find("text"), std::to_string(number));
  bool locked = false;
  PaintNode(node, number, position, locked);
  FileNode(node, position, locked);
  LevelPtr record = LevelController::instance->GetLevelSO(number - 1);
  // Comes after PaintNode and FileNode, so gold replaces whatever colour the player's progress or
  // the sea gave.
  if (record && record->isGoldLevel) {
    ColorUtils::SetColor(node, ColorUtils::GetColor("#FFBC31"));
    NodeMarks::MarkGold(node);
  }
  node->SetActive(true);
  // Set after FileNode has changed the parent, so the node ends on the path's point whichever
  // holder it hangs under; z is flattened to 0.
  node->SetPosition({position.x, position.y, 0});
}

SceneObject* PathCreator::TakeNode(bool reuse) {
  if (reuse) return levels[levelNum - 1].get();
  SceneObject* node = nullptr;
  // Design-time nodes are used up in order, passing over those that no longer exist; only then is
  // the prototype copied.
  while (!node && !prePlaced_.empty()) {
    node = prePlaced_.front().get();
    prePlaced_.erase(prePlaced_.begin());
  }
  if (!node) {
    if (!nodePrototype_) NewNode();
    if (!nodePrototype_) return nullptr;
    node = Object()->OwnerRuntime()->Instantiate(*nodePrototype_, tempLevels ? tempLevels.get() : Object());
  }
  // Nodes stay untouchable until the whole path is placed.
  if (auto* collider = node->GetComponent<engine::CircleCollider2D>()) collider->SetEnabled(false);
  levels.emplace_back(node);
  return node;
}

// The first node comes from the template; later ones are copies of it, which is quicker than
// building each from the template's file.
SceneObject* PathCreator::NewNode() {
  if (!levelTemplate) {
    engine::LogError("map", "the map has no level node template");
    return nullptr;
  }
  SceneObject* prototype = engine::Instantiate(levelTemplate, MapRoot());
  if (!prototype) return nullptr;
  prototype->SetName("node_prototype");
  prototype->SetActive(false);
  nodePrototype_ = prototype;
  return prototype;
}

// With the player on level 5, nodes 1 to 4 are done, 5 is current and 6 onwards are locked. The
// flag is only ever raised here, so the caller passes it in as false.
void PathCreator::PaintNode(SceneObject* node, int number, engine::Vec3 point, bool& locked) {
  const int current = LevelController::GetLevel();
  if (number > current) {
    ColorUtils::SetColor(node, kLockedGrey);
    NodeMarks::MarkState(node, NodeState::Locked);
    locked = true;
  } else if (number < current) {
    ColorUtils::SetColor(node, ColorUtils::GetColor("#82C526"));
    NodeMarks::MarkState(node, NodeState::Done);
  } else {
    ColorUtils::SetColor(node, ColorUtils::GetColor("#FFDE4F"));
    NodeMarks::MarkState(node, NodeState::Current);
    SetCurrLevelLayout(false, node);
    // The node itself is moved only at the end of InstantiateLevel, so pin and camera go by the
    // path's point, not by the node's position.
    SetUserPinPos(point);
    CenterCamOnLevel(point);
  }
}

void PathCreator::FileNode(SceneObject* node, engine::Vec3 point, bool locked) {
  SceneObject* hit = MapColliderUnder(point);
  // A node over no collider keeps its parent and is booked to no island. The current run stays
  // open, so the next node on the same island continues it.
  if (!hit) return;
  if (TagHas(*hit, "MapLand")) {
    if (SceneObject* holder = hit->Find("levels")) node->SetParent(holder, false);
  } else if (SceneObject* map = hit->Parent() ? hit->Parent()->Parent() : nullptr) {
    if (SceneObject* holder = map->Find("sea/levels")) node->SetParent(holder, false);
    if (locked) ColorUtils::SetColor(node, ColorUtils::GetColor("#29C5FF"));
  }
  SetMapLevelsList(hit);
}

// --- the colliders under the path

void PathCreator::CollectMapColliders() {
  // Keeps just the land and sea colliders, so nothing else on the map is taken for ground. The
  // sort is stable: colliders at equal z keep the order in which they were found.
  mapColliders_.clear();
  SceneObject* map = MapRoot()->Find("map");
  if (!map) return;
  std::vector<engine::Collider2D*> found = map->GetComponentsInChildren<engine::Collider2D>(true);
  // Nearest the camera first, as a look down onto the map meets them.
  std::stable_sort(found.begin(), found.end(), [](engine::Collider2D* a, engine::Collider2D* b) {
    return a->Object()->Position().z < b->Object()->Position().z;
  });
  for (engine::Collider2D* collider : found)
    if (TagHas(*collider->Object(), "MapLand") || TagHas(*collider->Object(), "Sea")) mapColliders_.emplace_back(collider);
}

// The first match wins, so where an island at z -1 overlaps a sea at z 0, the island is returned.
// Entries may have gone since they were collected, so each is checked first.
SceneObject* PathCreator::MapColliderUnder(engine::Vec3 position) {
  for (auto& collider : mapColliders_)
    if (collider && collider->IsEnabled() && collider->OverlapPoint(position.xy())) return collider->Object();
  return nullptr;
}

bool PathCreator::IsRaycastingOnMap(engine::Vec3 position) {
  // Collected afresh on each poll, as colliders may turn up while the build waits.
  CollectMapColliders();
  return MapColliderUnder(position) != nullptr;
}

void PathCreator::CreateCloudsLimit() {
  SceneObject* fogs = MapRoot()->Find("fogs");
  if (!fogs || levels.empty()) return;
  for (SceneObject* fog : fogs->Children())
    if (fog->Name().find("fog_top") != std::string::npos) return;
  SceneObject* top = engine::Instantiate(fogBlockTemplate, fogs);
  if (!top) return;
  top->SetName("fog_top");
  const engine::Vec3 last = levels.back()->Position();
  const float y = DragCamera::instance ? DragCamera::instance->topYWithSpace : last.y + 7;
  top->SetPosition({last.x, y, last.z});
  engine::Vec3 local = top->LocalPosition();
  top->SetLocalPosition({0, local.y, local.z});
}

// With the list empty, the next build takes new nodes even when again is true. The island lists in
// landLevels are not touched.
void PathCreator::ResetLevels() {
  for (auto& node : levels)
    if (node) engine::Destroy(node.get());
  levels.clear();
  mapPointsCounter = 0;
}

void PathCreator::SimulateLevels() {
  if (!tempLevels) return;
  std::vector<SceneObject*> placed = tempLevels->Children();
  const std::vector<engine::Vec3> points = NodePoints(PathPoints(), NodeHeight());
  for (size_t i = 0; i < points.size(); ++i) {
    SceneObject* node = i < placed.size() ? placed[i] : nullptr;
    if (!node) {
      if (!nodePrototype_) NewNode();
      if (!nodePrototype_) return;
      node = Object()->OwnerRuntime()->Instantiate(*nodePrototype_, tempLevels.get());
    }
    node->SetName(std::to_string(i + 1));
    node->SetActive(true);
    node->SetPosition(points[i]);
  }
  // With 12 nodes placed and 10 points, entries 10 and 11 are destroyed. Nodes added above are not
  // in placed, which was filled before the loop.
  for (size_t i = points.size(); i < placed.size(); ++i) engine::Destroy(placed[i]);
}

}  // namespace lex
