/*
 * Adds debug commands that build the map screen, change the player's progress on it or move the
 * view. Each handler checks its arguments and the objects it needs before it changes anything, and
 * answers an empty string when it accepts the command or a message when it refuses. The commands
 * for upgrades, view and welcome need the map's objects, which show_map sets going; set_vip needs
 * just a player.
 */
#include "map/map_debug_hooks.h"

#include <charconv>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "engine/tweens.h"
#include "engine/world/camera.h"
#include "map/map_dialogs.h"
#include "map/path_creator.h"
#include "map/upgrade_item.h"
#include "map/upgrade_items_controller.h"
#include "platform/debug_hooks.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "puzzle/level_controller.h"
#include "puzzle/puzzle_debug_hooks.h"
#include "ui/screen_controller.h"

namespace lex {

namespace {

using Arguments = std::vector<std::string>;

// The map screen, built as the start-up builds it once the map shows.
engine::Step ShowMapIE(engine::Ref<LevelController> levels) {
  co_await LoadLevelContentIE(levels);
  // Tested again after the wait, because the screen controller may have gone while the content
  // loaded.
  if (!ScreenController::instance) co_return;
  ScreenController::instance->OpenScreen(ScreenController::Screens::Maps, [] {
    PathCreator* map = PathCreator::instance.get();
    if (!map) return;
    // Runs on the path creator, so the path's coroutine belongs to the map and not to this hook.
    // The player image is set without waiting for it to finish.
    map->StartCoroutine(map->CalculateLevelPathIE(PathCreator::finishedLoadingLevels));
    map->SetPlayerImage();
  });
}

std::string ShowMapHook(const Arguments& args) {
  if (!args.empty()) return "show_map takes no arguments";
  LevelController* levels = LevelController::instance.get();
  if (!levels || !ScreenController::instance) return "there is no level catalogue or screen controller";
  // The empty answer below means that the work has started, not that the map is ready: loading
  // goes on over later frames.
  levels->StartCoroutine(ShowMapIE(levels));
  return "";
}

std::string SetUpgradesHook(const Arguments& args) {
  int level = -1;
  // The count is tested first, so args[1] exists when it is read. from_chars throws nothing: a
  // word or a number too large for an int shows up in ec and gets the usage text.
  if (args.size() != 2 || std::from_chars(args[1].data(), args[1].data() + args[1].size(), level).ec != std::errc() ||
      level < 0 || level > 3)
    return "set_upgrades takes an island and a level from 0 to 3";
  PathCreator* map = PathCreator::instance.get();
  UpgradeItemsController* upgrades = UpgradeItemsController::instance.get();
  if (!map || !upgrades) return "the map is not built";
  std::vector<engine::SceneObject*> items = map->GetIslandItems(args[0]);
  if (items.empty()) return "no island \"" + args[0] + "\" with items";
  for (engine::SceneObject* item : items) {
    DBUpgradeListItem entry = item->GetComponent<UpgradeItem>()->GetDBUpgradeListItem();
    // The land, name and description come from the item's own entry and go back unchanged, so only
    // the level differs.
    upgrades->UpdateItem(entry.LandName(), entry.ItemName(), level, entry.ItemDesc());
  }
  // Called once after the loop, when every item of the island has its new level.
  upgrades->AddStarsToAllIslands();
  return "";
}

std::string SetVIPHook(const Arguments& args) {
  int floor = 0;
  if (args.size() != 1 || std::from_chars(args[0].data(), args[0].data() + args[0].size(), floor).ec != std::errc() || floor < 1)
    return "set_vip takes the one-based VIP floor to play next";
  if (!CommonData::dbUser) return "there is no player";
  CommonData::dbUser->SetIsVIP(true);
  // The argument counts from one and the stored number from zero: floor 3 is saved as 2, and floor
  // 0 was refused above.
  CommonData::dbUser->SetVIPLevelNum(floor - 1);
  PlayerAPI::SaveUser();
  // As the build shows a VIP player the laboratory: its plate, and no fog.
  if (PathCreator* map = PathCreator::instance.get(); map && PathCreator::finishedLoadingLevels) {
    map->SetVIPIsland();
    if (engine::SceneObject* vip = map->GetVIPIsland()) map->StartCoroutine(map->RemoveIslandFogIE(vip->Find("cover"), true));
  }
  return "";
}

// Puts the camera at a height of the map, or over an island's middle.
std::string ViewMapHook(const Arguments& args) {
  PathCreator* map = PathCreator::instance.get();
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!map || !runtime || !runtime->MainCamera()) return "the map is not built";
  if (args.size() != 1) return "view_map takes an island or a height";
  float y = 0;
  // Names are tried before numbers: an island first, then "vip", and only then a height such as
  // "42.5".
  if (engine::SceneObject* island = map->GetIsland(args[0])) y = island->Position().y;
  else if (args[0] == "vip") y = map->MapRoot()->Find("vip")->Position().y;
  else if (std::from_chars(args[0].data(), args[0].data() + args[0].size(), y).ec != std::errc()) return "no island \"" + args[0] + "\"";
  engine::SceneObject* camera = runtime->MainCamera()->Object();
  // A running drag or return tween would pull the camera away from the new height.
  engine::Tweens::KillAll(camera);
  // Only y changes. It isn't held to the drag bounds, and DragCamera notices the new height in its
  // next Update and refreshes islands and arrow.
  camera->SetPosition({camera->Position().x, y, camera->Position().z});
  return "";
}

std::string ShowWelcomeHook(const Arguments& args) {
  PathCreator* map = PathCreator::instance.get();
  // Checking that loading has finished, not just that the map exists, keeps the dialog from
  // opening over a half-built map.
  if (!map || !PathCreator::finishedLoadingLevels) return "the map is not built";
  if (args.size() != 1 || !map->GetIsland(args[0])) return "show_welcome takes an island";
  MapDialogs::OpenWelcomeDialog(args[0]);
  return "";
}

}  // namespace

// Runs at the end of RegisterMapComponents. The strings are the command names a caller must use.
void RegisterMapDebugHooks() {
  platform::DebugHooks::Register("view_map", ViewMapHook);
  platform::DebugHooks::Register("set_vip", SetVIPHook);
  platform::DebugHooks::Register("show_map", ShowMapHook);
  platform::DebugHooks::Register("set_upgrades", SetUpgradesHook);
  platform::DebugHooks::Register("show_welcome", ShowWelcomeHook);
}

}  // namespace lex
