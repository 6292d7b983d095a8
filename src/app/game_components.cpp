#include "app/game_components.h"

#include <optional>

#include "backend/backend_components.h"
#include "map/daily_level_controller.h"
#include "map/map_components.h"
#include "map/path_creator.h"
#include "offers/offers_components.h"
#include "player/player_components.h"
#include "player/prices.h"
#include "puzzle/level_controller.h"
#include "puzzle/puzzle_components.h"
#include "social/social_listeners.h"
#include "ui/screen_controller.h"
#include "ui/ui_components.h"

namespace lex {

namespace {

// The start-up's map-opened step, as far as the map goes: the first time the map shows, once
// the level content is in, the map is built, the pin shows the player's picture and the daily
// button starts counting.
engine::Step BuildMapIE(engine::Ref<PathCreator> map) {
  LevelController* levels = LevelController::instance.get();
  if (levels && !levels->isDoneBundle) levels->StartCoroutine(levels->LoadBundleFromServerIE());
  co_await engine::WaitUntil([] { return !LevelController::instance || LevelController::instance->isDoneBundle; });
  if (!map) co_return;
  map->StartCoroutine(map->CalculateLevelPathIE(false));
  map->SetPlayerImage();
  if (DailyLevelController::instance) DailyLevelController::instance->SetDailyInterval(0);
}

void BuildMapWhenFirstShown(ScreenController::Screens screen) {
  static engine::Ref<PathCreator> built;
  PathCreator* map = PathCreator::instance.get();
  if (screen != ScreenController::Screens::Maps || !map || built.get() == map) return;
  built = map;
  map->StartCoroutine(BuildMapIE(map));
}

// Kept for the whole process and never destroyed, so no subscription outlives its event.
engine::Subscription& MapShown() {
  static auto* subscription = new engine::Subscription;
  return *subscription;
}

void WireSubsystems() {
  ScreenController::fortuneAreaLockedUntil = []() -> std::optional<int> {
    if (LevelController::GetLevel() < Prices::FORTUNE_OPEN_LEVEL) return Prices::FORTUNE_OPEN_LEVEL;
    return std::nullopt;
  };
  MapShown() = engine::Subscription(ScreenController::screenShown, BuildMapWhenFirstShown);
  ListenToSocialNews();
}

}  // namespace

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterAppComponents(registry);
  RegisterUiComponents(registry);
  RegisterBackendComponents(registry);
  RegisterPlayerComponents(registry);
  RegisterOffersComponents(registry);
  RegisterPuzzleComponents(registry);
  RegisterMapComponents(registry);
  WireSubsystems();
}

}  // namespace lex
