/*
 * Takes a tap on a level node through a chain of checks that ends in loading the level. Each step
 * either stops with a dialog or calls the next, mostly through callbacks: the upgrades check, the
 * waiting time, the host's words, the level dialog and then LoadLevel. The callbacks hold a Ref to
 * the node and test it, since the node may be gone when a dialog closes. Node levels are
 * one-based, while level records and CommonData::currLevelPlaying are zero-based, hence the
 * repeated level - 1.
 */
#include "map/map_level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/world/camera.h"
#include "map/drag_camera.h"
#include "map/map_dialogs.h"
#include "map/path_creator.h"
#include "map/upgrade_item.h"
#include "map/upgrade_items_controller.h"
#include "map/waiting_gate.h"
#include "platform/connectivity.h"
#include "platform/sound_player.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "puzzle/board_ui.h"
#include "puzzle/level_controller.h"
#include "puzzle/level_play_dialogs.h"
#include "puzzle/tutorial_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

using engine::SceneObject;

namespace {

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

DialogController* Dialogs() { return DialogController::instance.get(); }

bool DialogOpen() { return Dialogs() && Dialogs()->IsDialogActive(); }

// What the host says on an island's first and last level.
struct IslandTexts {
  // Compared with the island names that PathCreator gives. A null text means that the host is
  // silent there and the level dialog opens directly.
  const char* island;
  const char* onFirst;
  const char* onLast;
  bool happy;
};

constexpr IslandTexts kIslandTexts[] = {
    {"united_kingdom", nullptr, "ZOREL_END_UK", true},
    {"egypt", "ZOREL_START_EGYPT", "ZOREL_END_EGYPT", true},
    {"greenland", "ZOREL_START_GREENLAND", "ZOREL_END_GREENLAND", false},
    {"usa", "ZOREL_START_USA", "ZOREL_END_USA", true},
    {"australia", "ZOREL_START_AUSTRALIA", nullptr, true},
    {"israel", "ZOREL_START_ISRAEL", "ZOREL_END_ISRAEL", true},
    {"france", "ZOREL_START_FRANCE", nullptr, true},
};

}  // namespace

// The gift is the distance to 108 coins, held between 20 and 110, plus 20. With 50 coins that is
// 58 + 20 = 78; with 100 coins the distance 8 is raised to 20, giving 40. More than 108 coins, or
// an index above 17, gives 0.
int MapLevel::HelpCoins(float coins, int currentLevelIndex) {
  if (currentLevelIndex > 17 || coins - 108 > 0) return 0;
  return static_cast<int>(std::clamp(std::abs(coins - 108), 20.0f, 110.0f) + 20);
}

// The node's number is read from its own label. A missing or empty label leaves level unchanged,
// and atoi turns text that is not a number into 0.
void MapLevel::Start() {
  levelController = LevelController::instance;
  if (SceneObject* text = Object()->Find("text")) {
    const std::string number = TextUtils::GetText(text);
    if (!number.empty()) level = std::atoi(number.c_str());
  }
}

// --- the tap

void MapLevel::OnMapTap() {
  if ((DragCamera::instance && DragCamera::instance->WasRecentMapMove()) || !levelController) return;
  const int current = LevelController::GetLevel();
  if (DialogOpen()) return;
  // The clicked flag blocks the current node while its level is loading, so repeated taps do not
  // load it twice.
  if (level > current || (level == current && clicked)) return;
  if (level < current) {
    if (!clicked) OfferReplay();
    return;
  }
  // Set before the checks, because WaitingGate asks BoardUI whether the level is timed.
  if (BoardUI::instance) BoardUI::instance->currLevel = levelController->GetLevelSO(level - 1);
  // An empty name means that no island has just been passed, and the upgrades check is skipped.
  const std::string passed = PathCreator::instance ? PathCreator::instance->IsPassedIsland() : "";
  if (!passed.empty() && UpgradeItemsController::instance &&
      !UpgradeItemsController::instance->IsCompletedIsland(passed)) {
    UpgradesGate();
    return;
  }
  platform::Sound::Get().Play("Button");
  WaitingGate(passed);
}

// Replaying takes two confirmations, this question and then the level dialog. It skips the
// upgrades, the waiting time and the host.
void MapLevel::OfferReplay() {
  if (!Dialogs()) return;
  engine::Ref<MapLevel> self(this);
  Dialogs()->GeneralDialog(
      "", Localized("ALREADY_FINISHED_LVL"), false,
      [self] {
        if (!self) return;
        LevelPlayDialogs::OpenLevelDialog(self->level, [self] {
          if (self) self->LoadLevel(nullptr);
        });
      },
      [self] {
        if (self) self->clicked = false;
      });
}

void MapLevel::StartLevel(std::function<void()> callback) {
  engine::Ref<MapLevel> self(this);
  LevelPlayDialogs::OpenLevelDialog(level, [self, callback] {
    if (self) self->LoadLevel(callback);
  });
}

void MapLevel::LoadLevel(std::function<void()> callback) {
  if (!levelController) return;
  // Stays set until the load reports back, which is what OnMapTap checks.
  clicked = true;
  UIAnimationUtility::ScaleAppear(Object(), 1.2f, 0.3f, false);
  CommonData::currLevelPlaying = level - 1;
  engine::Ref<MapLevel> self(this);
  // The caller's callback runs even if the node is gone by then; only the flag needs the node.
  levelController->LoadLevel(levelController->GetLevelSO(level - 1), true, [self, callback] {
    if (self) self->clicked = false;
    if (callback) callback();
  });
}

// --- the gates

void MapLevel::OfferOneTimeHelp() {
  SettingsPrefs* settings = CommonData::settingsPrefs.get();
  if (!settings || settings->HadReceivedHelp() || !CommonData::dbUser || !Dialogs()) return;
  const int help = HelpCoins(CommonData::dbUser->Coins(), CommonData::dbUser->CurrentLevel());
  // Returns before the flag is set, so a player who has enough coins now keeps the chance of help
  // later.
  if (help == 0) return;
  settings->SetHadReceivedHelp(true);
  Dialogs()->PromotionDialog(Localized("A_LITTLE_GIFT"), Dialogs()->coinsEffects, Localized("NEED_SOME_HELP_DESC"),
                             static_cast<float>(help), std::nullopt, std::nullopt, std::nullopt, Localized("CONTINUE"),
                             [help] { PlayerAPI::AddCoins(static_cast<float>(help), true, true); });
}

void MapLevel::UpgradesGate() {
  PathCreator* path = PathCreator::instance.get();
  SceneObject* item = nullptr;
  // Picks the first item still below level 3, in the order PathCreator lists them.
  for (SceneObject* candidate : path->GetIslandItems(path->GetCurrUserIsland(level - 1))) {
    auto* upgrade = candidate->GetComponent<UpgradeItem>();
    if (upgrade && upgrade->GetItemLevel() <= 2) {
      item = candidate;
      break;
    }
  }
  if (item) {
    engine::Ref<SceneObject> itemRef(item);
    SceneObject* camera = Object()->OwnerRuntime()->MainCamera()->Object();
    // Stops tweens already moving the camera, which would compete with the move below.
    engine::Tweens::KillAll(camera);
    // The tutorial waits for the camera to arrive, as it places its pointer at the item's
    // position. The item is tested again at each stage, since it may be gone after 1.4 seconds or
    // by the time of the tap.
    engine::Tweens::MoveY(camera, item->Position().y, 1.4f).OnComplete([itemRef] {
      if (!itemRef) return;
      MapDialogs::UpgradeTutorial(itemRef.get(), [itemRef] {
        if (!itemRef) return;
        if (auto* upgrade = itemRef->GetComponent<UpgradeItem>()) upgrade->OpenUpgradeDialog();
        OfferOneTimeHelp();
      });
    });
  }
  if (Dialogs()) Dialogs()->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), Localized("NOT_COMPLETED_UPGRADES"), true);
}

void MapLevel::WaitingGate(const std::string& passedIsland) {
  LevelPtr record = levelController->GetLevelSO(level - 1);
  // Without a BoardUI the level record decides, and a missing record counts as not timed.
  const bool timed = BoardUI::instance ? BoardUI::instance->isTimeLimited(false) : record && record->timeLimit > 0;
  const double lostAt = CommonData::settingsPrefs ? CommonData::settingsPrefs->RegularTimeOfWrongAns() : 0;
  engine::Ref<MapLevel> self(this);
  auto pass = [self, passedIsland] {
    if (self) self->ContinueWithLevel(passedIsland);
  };
  // There is nothing to wait for if the level is untimed or no loss time is stored. Being offline
  // also lets the player through.
  if (!timed || lostAt <= 0 || !platform::Connectivity::Get().IsConnected() || !Dialogs()) {
    pass();
    return;
  }
  DialogController::DialogAndBlack loading = Dialogs()->LoadingDialog();
  auto closeLoading = [loading] {
    if (Dialogs()) Dialogs()->DestroyDialog(loading.first.get(), loading.second.get(), false, true);
  };
  // Clears the stored time of the loss, so the next tap finds lostAt at 0 and goes straight
  // through.
  auto skipped = [] {
    if (CommonData::settingsPrefs) CommonData::settingsPrefs->SetRegularTimeOfWrongAns(0);
  };
  WaitingGate::Check(lostAt, WaitingGate::WaitMinutes(Prices::WAIT_MIN_Q, LevelController::GetLevel()), closeLoading,
                     skipped, pass);
}

// --- what the host says before the level

void MapLevel::ContinueWithLevel(const std::string& passedIsland) {
  // The fixed texts for levels 1, 6 and 7 come before the island texts, so on those levels
  // HostTextByIsland is not reached while dialogs are available.
  const int current = LevelController::GetLevel();
  engine::Ref<MapLevel> self(this);
  auto start = [self] {
    if (self) self->StartLevel();
  };
  if (current == 1 && Dialogs()) {
    Dialogs()->OpenZorelDialog("ZOREL_LEVEL_0", true, [start] {
      if (Dialogs()) Dialogs()->OpenZorelDialog("ZOREL_LEVEL_01", false, start);
    });
  } else if (current == 6 && Dialogs()) {
    Dialogs()->OpenZorelDialog("ZOREL_LEVEL_6", true, start);
  } else if (current == 7) {
    // The tutorial is passed as the load callback, so it starts on the loaded board and not over
    // the level dialog.
    StartLevel([] {
      if (TutorialController::instance) TutorialController::instance->EnlargeImageTutorial();
    });
  } else {
    // An island just passed takes precedence over the one the player is on now.
    std::string island = passedIsland;
    if (island.empty() && PathCreator::instance) island = PathCreator::instance->GetCurrUserIsland();
    HostTextByIsland(island);
  }
}

void MapLevel::HostTextByIsland(const std::string& island) {
  PathCreator* path = PathCreator::instance.get();
  auto bounds = island.empty() || !path ? std::nullopt : path->GetFirstAndLastLevelsOfIsland(island);
  const char* text = nullptr;
  bool happy = true;
  // Only the two end levels of an island can have a text. Egypt's first level gives
  // ZOREL_START_EGYPT and its last ZOREL_END_EGYPT; a level in between leaves text null and opens
  // the level dialog at once.
  if (bounds && (level == bounds->first || level == bounds->second)) {
    for (const IslandTexts& entry : kIslandTexts)
      if (island == entry.island) {
        text = level == bounds->first ? entry.onFirst : entry.onLast;
        happy = entry.happy;
      }
  }
  if (!text || !Dialogs()) {
    StartLevel();
    return;
  }
  engine::Ref<MapLevel> self(this);
  Dialogs()->OpenZorelDialog(text, happy, [self] {
    if (self) self->StartLevel();
  });
}

}  // namespace lex
