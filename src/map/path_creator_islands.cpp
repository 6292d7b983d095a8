// PathCreator: which island each node stands on, the questions about islands, the fog and the
// VIP island.
#include <algorithm>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"
#include "map/map_dialogs.h"
#include "map/node_spacing.h"
#include "map/path_creator.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "puzzle/level_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/text_utils.h"

namespace lex {

using engine::SceneObject;

namespace {

bool IsLand(const SceneObject* hit) { return hit && hit->Tag().find("MapLand") != std::string::npos; }

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

// How long lifted clouds take to drift away and fade.
constexpr float kCloudLiftSeconds = 2.5f;

}  // namespace

// --- land bookkeeping

void PathCreator::SetMapLevelsList(SceneObject* hit) { FileLand(landLevels, currLand, currLandLevels, hit, levelNum); }

// Called in path order, with land and run carried from call to call. Say nodes 1 to 3 stand on A,
// 4 on the sea and 5 on B: the call for 4 files A with 1, 2, 3 and clears the run, the call for 5
// starts B's run, and if the path ends there, a call with no hit is needed to file B.
void PathCreator::FileLand(LandLevels& lands, std::string& land, std::vector<int>& run, const SceneObject* hit,
                           int number) {
  if (IsLand(hit) && land.empty()) land = hit->Name();
  if (!run.empty() && (!hit || hit->Name() != land)) {
    // An island already listed has its numbers replaced, not added to, so a rebuild makes no
    // duplicates and the order of first meeting stays.
    auto filed = std::find_if(lands.begin(), lands.end(), [&land](const auto& entry) { return entry.first == land; });
    if (filed != lands.end()) filed->second = run;
    else lands.emplace_back(land, run);
    run.clear();
  }
  // Changed only after the old run was filed, since the filing above needs the old name.
  if (hit) land = hit->Name();
  if (IsLand(hit)) run.push_back(number);
}

// Works on local lists, so a real build's landLevels stays as it was; the collider list, though,
// is refreshed. Points over no collider are skipped, because passing an empty hit on would close
// the run early. The final call passes one on purpose, to file the last island.
PathCreator::LandLevels PathCreator::SimulateIslands(int levelCount) {
  CollectMapColliders();
  LandLevels lands;
  std::string land;
  std::vector<int> run;
  const std::vector<engine::Vec3> points = NodePoints(PathPoints(), NodeHeight());
  const int count = std::min(levelCount, static_cast<int>(points.size()));
  for (int i = 0; i < count; ++i)
    if (SceneObject* hit = MapColliderUnder(points[i])) FileLand(lands, land, run, hit, i + 1);
  FileLand(lands, land, run, nullptr, count);
  return lands;
}

// --- island queries

const std::vector<int>* PathCreator::IslandLevels(const std::string& islandName) const {
  // The result points into landLevels, so it is good only until a build next changes that list.
  for (const auto& [name, numbers] : landLevels)
    if (name == islandName) return &numbers;
  return nullptr;
}

SceneObject* PathCreator::GetIsland(const std::string& islandName, const std::string& children) const {
  if (islandName.empty()) return nullptr;
  std::string path = "map/" + islandName;
  if (!children.empty()) path += "/" + children;
  return MapRoot()->Find(path);
}

std::vector<SceneObject*> PathCreator::GetIslandItems(const std::string& islandName) const {
  SceneObject* items = GetIsland(islandName, "items");
  return items ? items->Children() : std::vector<SceneObject*>{};
}

std::vector<std::string> PathCreator::GetIslandItemsNames(const std::string& islandName) const {
  std::vector<std::string> names;
  for (SceneObject* item : GetIslandItems(islandName)) names.push_back(item->Name());
  return names;
}

// -1 stands for an island not in landLevels; CheckIslandFog relies on it.
int PathCreator::GetFirstLevelOfIsland(const std::string& islandName) const {
  const std::vector<int>* numbers = IslandLevels(islandName);
  return numbers && !numbers->empty() ? numbers->front() : -1;
}

std::optional<std::pair<int, int>> PathCreator::GetFirstAndLastLevelsOfIsland(const std::string& islandName) const {
  const std::vector<int>* numbers = IslandLevels(islandName);
  // An island with a single node gives no pair here; GetFirstLevelOfIsland still answers for it.
  if (!numbers || numbers->size() < 2) return std::nullopt;
  return std::make_pair(numbers->front(), numbers->back());
}

// Compares with an island's first and last number only: with 4, 5, 7 filed, level 6 counts as on
// the island although its node stood on no collider.
std::string PathCreator::GetCurrUserIsland(int customLevel) const {
  const int level = customLevel == -1 ? LevelController::GetLevel() : customLevel;
  for (const auto& [name, numbers] : landLevels)
    if (!numbers.empty() && numbers.front() <= level && level <= numbers.back()) return name;
  return "";
}

std::string PathCreator::IsPassedIsland() const {
  const int level = LevelController::GetLevel();
  // An island ending at level 9 counts as passed just while the player is on level 10.
  for (const auto& [name, numbers] : landLevels)
    if (!numbers.empty() && numbers.back() + 1 == level) return name;
  return "";
}

bool PathCreator::IsFirstLevelOnIsland() const {
  const std::string island = GetCurrUserIsland();
  if (island.empty()) return false;
  auto levels = GetFirstAndLastLevelsOfIsland(island);
  return levels && levels->first == LevelController::GetLevel();
}

// --- the VIP island

SceneObject* PathCreator::GetVIPIsland() const { return MapRoot()->Find("vip/the_laboratory"); }

void PathCreator::SetVIPIsland() {
  SceneObject* vip = GetVIPIsland();
  if (!vip) return;
  // The texts hang under the cover, which FinishBuild removes for a VIP player, so they are filled
  // in only for the others.
  if (SceneObject* texts = vip->Find("cover/vip_text_obj")) {
    const bool isVIP = CommonData::dbUser && CommonData::dbUser->IsVIP();
    texts->SetActive(!isVIP);
    if (!isVIP) {
      TextUtils::SetText(texts->Find("vip_island_name"), Localized("THE_LABORATORY"));
      TextUtils::SetText(texts->Find("vip_title"), Localized("VIP"));
      TextUtils::SetText(texts->Find("vip_subtitle"), Localized("VIP_LAND_SUBTITLE"));
    }
  }
  SetVIPData(vip);
  SetZorelBuilding();
}

void PathCreator::SetVIPData(SceneObject* vipIsland) {
  if (!vipIsland) vipIsland = GetVIPIsland();
  SceneObject* box = vipIsland ? vipIsland->Find("player_data") : nullptr;
  if (!box) return;
  const int vipLevels = LevelController::instance ? static_cast<int>(LevelController::instance->vipLevels.size()) : 0;
  const int played = CommonData::dbUser ? CommonData::dbUser->VIPLevelNum() : 0;
  // With 10 VIP levels and 9 played the box shows 10/10; at 10 played it is hidden. The cast to
  // int above matters when the list is empty: vipLevels - 1 is then -1, where an unsigned size
  // would wrap round.
  box->SetActive(CommonData::dbUser && CommonData::dbUser->IsVIP() && played <= vipLevels - 1);
  TextUtils::SetText(box->Find("vip_title"), Localized("VIP"));
  TextUtils::SetText(box->Find("current_level_title"), Localized("CURR_LVL_TITLE") + ":");
  TextUtils::SetText(box->Find("current_level"), std::to_string(played + 1) + "/" + std::to_string(vipLevels));
}

void PathCreator::SetZorelBuilding(SceneObject* vipIsland) {
  if (!vipIsland) vipIsland = GetVIPIsland();
  SceneObject* building = vipIsland ? vipIsland->Find("items/zorel_building_container") : nullptr;
  if (!building) return;
  const int vipLevels = LevelController::instance ? static_cast<int>(LevelController::instance->vipLevels.size()) : 0;
  if (CommonData::dbUser && CommonData::dbUser->VIPLevelNum() == vipLevels) engine::Destroy(building);
  else building->SetActive(true);
}

// --- fog

void PathCreator::CheckIslandFog(bool withAnim, const std::string& specificIsland) {
  const int current = LevelController::GetLevel();
  if (specificIsland.empty()) {
    for (const auto& [name, numbers] : landLevels)
      if (!numbers.empty() && numbers.front() <= current) StartCoroutine(RemoveIslandFogIE(GetIsland(name, "cover"), withAnim));
    return;
  }
  const int first = GetFirstLevelOfIsland(specificIsland);
  // Covers both an unknown island (-1) and one the player has not reached.
  if (first < 0 || current < first) return;
  engine::Ref<SceneObject> cover = GetIsland(specificIsland, "cover");
  if (!withAnim) {
    StartCoroutine(RemoveIslandFogIE(cover, false));
    return;
  }
  // The clouds wait until the dialog calls back, and by then the map or the cover may be gone;
  // hence the checked references.
  engine::Ref<PathCreator> self(this);
  MapDialogs::OpenWelcomeDialog(specificIsland, [self, cover] {
    if (self) self->StartCoroutine(self->RemoveIslandFogIE(cover, true));
  });
}

// Ends at once when the cover is gone or empty, so a repeated fog check skips islands already
// cleared. The cover is tested again after the wait, since it can be destroyed in the meantime.
engine::Step PathCreator::RemoveIslandFogIE(engine::Ref<SceneObject> cover, bool withAnim) {
  if (!cover || cover->ChildCount() == 0) co_return;
  if (withAnim) {
    for (SceneObject* group : cover->Children())
      for (SceneObject* cloud : group->Children())
        if (auto* particles = cloud->GetComponent<engine::ParticleSystem>()) {
          particles->simulationSpeed = 2;
          particles->startLifetime = 0;
        }
    LiftCloudsAway(cover.get());
    // Ten seconds leave room for the 2.5 seconds of cloud movement before the cover is destroyed.
    co_await engine::WaitSeconds(10);
  } else {
    SceneObjectExtension::RemoveAllChildren(cover.get());
  }
  if (cover) engine::Destroy(cover.get());
}

// The cloud banks part: each drifts away from the island's middle, swells a little and fades.
void PathCreator::LiftCloudsAway(SceneObject* cover) {
  // With the middle at x 0, a cloud at -2 drifts to -5.5, and one at 0 or beyond goes right. The
  // fade takes 0.8 of the 2.5 seconds, so the clouds have vanished after 2, before they stop
  // moving.
  const engine::Vec3 middle = cover->Position();
  for (SceneObject* group : cover->Children())
    for (SceneObject* cloud : group->Children()) {
      auto* sprite = cloud->GetComponent<engine::SpriteRenderer>();
      if (!sprite) continue;
      const engine::Vec3 at = cloud->Position();
      const float side = at.x < middle.x ? -1.0f : 1.0f;
      engine::Tweens::Move(cloud, {at.x + side * 3.5f, at.y + 1.5f, at.z}, kCloudLiftSeconds);
      engine::Tweens::Scale(cloud, cloud->LocalScale().x * 1.3f, kCloudLiftSeconds);
      engine::Tweens::Fade(sprite, 0, kCloudLiftSeconds * 0.8f);
    }
}

}  // namespace lex
