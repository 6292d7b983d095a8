/*
 * Registers the component kinds of all the listed subsystems in one registry and then connects the
 * subsystems through static hooks. The wiring comes after the last registration. The hooks are
 * static and hold no registry, so they are set for the whole process rather than for one runtime.
 */
#include "app/game_components.h"

#include <optional>

#include "accounts/accounts_components.h"
#include "app/social_wiring.h"
#include "backend/backend_components.h"
#include "fortune/fortune_components.h"
#include "offers/offers_components.h"
#include "player/player_components.h"
#include "player/prices.h"
#include "puzzle/level_controller.h"
#include "puzzle/puzzle_components.h"
#include "social/social_components.h"
#include "social/social_listeners.h"
#include "ui/screen_controller.h"
#include "ui/ui_components.h"

namespace lex {

namespace {

void WireSubsystems() {
  // Answers the level that opens the fortune area while the player is below it, and nullopt once
  // it is reached. The level is read at each call, so the lock lifts without wiring again.
  ScreenController::fortuneAreaLockedUntil = []() -> std::optional<int> {
    if (LevelController::GetLevel() < Prices::FORTUNE_OPEN_LEVEL) return Prices::FORTUNE_OPEN_LEVEL;
    return std::nullopt;
  };
  ListenToSocialNews();
  WireSocialHooks();
}

}  // namespace

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterAppComponents(registry);
  RegisterUiComponents(registry);
  RegisterBackendComponents(registry);
  RegisterPlayerComponents(registry);
  RegisterSocialComponents(registry);
  RegisterOffersComponents(registry);
  RegisterPuzzleComponents(registry);
  RegisterAccountsComponents(registry);
  RegisterFortuneComponents(registry);
  WireSubsystems();
}

}  // namespace lex
