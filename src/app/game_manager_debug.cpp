// The debug controls: the jumps to a map, VIP or daily level (each restarts the start-up), the
// three on-screen buttons, and the hooks that scripts call in debug mode.
#include <charconv>

#include "app/game_manager.h"
#include "app/hud_controller.h"
#include "engine/log.h"
#include "platform/debug_hooks.h"
#include "player/common_data.h"
#include "player/player_api.h"
#include "player/settings_prefs.h"
#include "ui/scene_object_extension.h"

namespace lex {

namespace {

// The jumps and button actions ask this first, so a call made while the flag is off changes
// nothing and leaves one log line.
bool DebugOn(const GameManager& manager) {
  if (manager.isDebugMode) return true;
  engine::LogInfo("debug", "Debug mode is off");
  return false;
}

// A hook that sets one of the jump targets and jumps.
platform::DebugHook JumpHook(int GameManager::*target, void (GameManager::*jump)()) {
  return [target, jump](const std::vector<std::string>& args) -> std::string {
    // Looked up each time the hook runs rather than captured at registration, so a hook called
    // when there is no manager answers with a message instead of using a stale pointer.
    GameManager* manager = GameManager::instance.get();
    if (!manager) return "there is no game manager";
    int level = 0;
    // Exactly one argument is taken, and it must start with a number of 1 or more: "7" gives level
    // 7, while "0", "-2", "x" or an empty argument gets the usage text and leaves the target as it
    // was.
    if (args.size() != 1 || std::from_chars(args[0].data(), args[0].data() + args[0].size(), level).ec != std::errc() ||
        level < 1)
      return "give the one-based level to jump to";
    // The target is stored before the jump runs because the jump takes no argument and reads the
    // level from this field.
    manager->*target = level;
    (manager->*jump)();
    return "";
  };
}

}  // namespace

// The target is one-based and the player's record zero-based, so a debugLevel of 1 stores 0. The
// level is set before the restart is asked for, so the start-up finds it in place; passing true
// has the map built anew. The VIP and daily jumps follow the same pattern.
void GameManager::DebugLevelChanged() {
  if (!DebugOn(*this)) return;
  PlayerAPI::SetLevel(debugLevel - 1);
  InitAuthIE(true);
}

void GameManager::DebugVIPLevelChanged() {
  if (!DebugOn(*this)) return;
  PlayerAPI::SetVIPLevel(debugVIPLevel - 1);
  InitAuthIE(true);
}

void GameManager::DebugDailyLevelChanged() {
  if (!DebugOn(*this)) return;
  PlayerAPI::SetDailyLevel(debugDailyLevel - 1);
  InitAuthIE(true);
}

void GameManager::AddDebugSpin() {
  if (DebugOn(*this)) UserFortuneData::ChangeFortuneSpin(1);
}

void GameManager::RelivePig() {
  if (!DebugOn(*this) || !CommonData::settingsPrefs) return;
  // This is a copy: mending the piggy bank takes effect only once the copy is handed back through
  // SetUserFortuneData.
  UserFortuneData fortune = CommonData::settingsPrefs->GetUserFortuneData();
  fortune.SetIsPiggyBroke(false);
  CommonData::settingsPrefs->SetUserFortuneData(fortune);
}

// Plays the fly-in for one spin directly, without the ChangeFortuneSpin call that AddDebugSpin
// makes. The coroutine is started on the HUD, not on this manager.
void GameManager::SendDebugEvent() {
  if (DebugOn(*this) && HUDController::instance)
    HUDController::instance->StartCoroutine(HUDController::instance->AddSpinAnimIE(1));
}

void GameManager::SetUpDebugControls() {
  platform::DebugHooks::Register("debug_level", JumpHook(&GameManager::debugLevel, &GameManager::DebugLevelChanged));
  platform::DebugHooks::Register("debug_vip_level",
                                 JumpHook(&GameManager::debugVIPLevel, &GameManager::DebugVIPLevelChanged));
  platform::DebugHooks::Register("debug_daily_level",
                                 JumpHook(&GameManager::debugDailyLevel, &GameManager::DebugDailyLevelChanged));
  platform::DebugHooks::Register("clear_data", [](const std::vector<std::string>&) -> std::string {
    return ClearAllCache() ? "" : "the downloaded content could not be removed";
  });
  // The hooks above are registered in either mode; the on-screen buttons are made only if debug
  // mode is already on here and the scene supplies their template.
  if (!isDebugMode || !debugButtons) return;
  engine::SceneObject* buttons = engine::Instantiate(debugButtons, nullptr);
  if (!buttons) return;
  // The button handlers hold this reference and test it on each press, so a press after the
  // manager has gone does nothing.
  engine::Ref<GameManager> self = this;
  auto on = [self](void (GameManager::*action)()) {
    return [self, action] {
      if (self) (self.get()->*action)();
    };
  };
  SceneObjectExtension::AddButtonListener(buttons->Find("add_spin"), on(&GameManager::AddDebugSpin), true);
  SceneObjectExtension::AddButtonListener(buttons->Find("relive_pig"), on(&GameManager::RelivePig), true);
  SceneObjectExtension::AddButtonListener(buttons->Find("send_event"), on(&GameManager::SendDebugEvent), true);
}

}  // namespace lex
