#include "app/social_wiring.h"

#include "accounts/auth_controller.h"
#include "app/game_manager.h"
#include "puzzle/level_api.h"
#include "social/social_hooks.h"

namespace lex {

void WireSocialHooks() {
  SocialHooks::goToStore = GameManager::GoToStore;
  SocialHooks::goToFacebook = GameManager::GoToFacebook;
  SocialHooks::goToInstagram = GameManager::GoToInstagram;
  SocialHooks::showUpdateAppOption = [](bool forceUpdate) {
    if (GameManager::instance) GameManager::instance->ShowUpdateAppOption(forceUpdate);
  };
  SocialHooks::restartGame = [] {
    if (GameManager::instance) GameManager::instance->InitAuthIE(true);
  };
  SocialHooks::isLoggedToFacebook = [] { return AuthController::instance && AuthController::instance->IsLoggedToFacebook(); };
  SocialHooks::connectOrDisconnectFacebook = [](SocialHooks::UserCallback done) {
    if (AuthController::instance) AuthController::instance->ConnectOrDisconnetFacebook(std::move(done));
    else if (done) done(nullptr);
  };
  SocialHooks::levelLeaderboard = LevelAPI::GetLeaderboard;
}

}  // namespace lex
