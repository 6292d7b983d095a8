/*
 * Fills the function slots of SocialHooks with calls into the game manager, the account controller
 * and the level boards, and adds the comfort page to the options dialog. WireSocialHooks has to
 * run before the hooks are used and before OpenComfortPage, which asks for the page by the key
 * registered here.
 */
#include "app/social_wiring.h"

#include <algorithm>

#include "accounts/auth_controller.h"
#include "app/game_manager.h"
#include "comfort/comfort_page.h"
#include "puzzle/level_api.h"
#include "social/social_dialogs.h"
#include "social/social_hooks.h"

namespace lex {

namespace {

constexpr const char* kComfortPage = "COMFORT_TITLE";

std::vector<SocialDialogs::OptionsRow> ComfortRows() {
  std::vector<SocialDialogs::OptionsRow> rows;
  for (ComfortRow& row : ComfortPage::Rows())
    rows.push_back({[text = row.text] { return text; },
                    [choose = row.choose](const std::function<void()>& refresh) {
                      // The choice is made before the refresh, so the redrawn dialog can show its
                      // result.
                      choose();
                      refresh();
                    }});
  return rows;
}

// The comfort options as a page of the options dialog, under its own rows.
void AddComfortPage() {
  auto& pages = SocialDialogs::optionsPages;
  // Wiring a second time must not list the page twice.
  if (std::none_of(pages.begin(), pages.end(), [](const auto& page) { return page.titleKey == kComfortPage; }))
    pages.push_back({kComfortPage, ComfortRows});
}

}  // namespace

void OpenComfortPage() { SocialDialogs::OptionsDialog(kComfortPage); }

void WireSocialHooks() {
  AddComfortPage();
  SocialHooks::goToStore = GameManager::GoToStore;
  SocialHooks::goToFacebook = GameManager::GoToFacebook;
  SocialHooks::goToInstagram = GameManager::GoToInstagram;
  // The instance is looked up when the hook is called, so wiring may come before the manager
  // exists.
  SocialHooks::showUpdateAppOption = [](bool forceUpdate) {
    if (GameManager::instance) GameManager::instance->ShowUpdateAppOption(forceUpdate);
  };
  SocialHooks::restartGame = [] {
    if (GameManager::instance) GameManager::instance->InitAuthIE(true);
  };
  SocialHooks::isLoggedToFacebook = [] { return AuthController::instance && AuthController::instance->IsLoggedToFacebook(); };
  SocialHooks::connectOrDisconnectFacebook = [](SocialHooks::UserCallback done) {
    // Without a controller the caller still gets its answer, a null user.
    if (AuthController::instance) AuthController::instance->ConnectOrDisconnetFacebook(std::move(done));
    else if (done) done(nullptr);
  };
  SocialHooks::levelLeaderboard = LevelAPI::GetLeaderboard;
}

}  // namespace lex
