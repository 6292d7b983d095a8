/*
 * Passes calls from the social code on to functions that the app plugs in. Each call tests its
 * hook at the moment it is made, so a hook set, replaced or cleared takes effect from the next
 * call on. A set hook's answer is returned unchanged. Nothing here locks the shared static hooks.
 */
#include "social/social_hooks.h"

#include "player/not_built_yet.h"

namespace lex {

namespace {

// Serves the hooks without arguments or answer; the others make the same test themselves, because
// they have something to pass or return.
void CallOrLog(const std::function<void()>& hook, const char* what) {
  if (hook) hook();
  else LogNotBuiltYet(what);
}

}  // namespace

void SocialHooks::GoToStore() { CallOrLog(goToStore, "GameManager.GoToStore"); }
void SocialHooks::GoToFacebook() { CallOrLog(goToFacebook, "GameManager.GoToFacebook"); }
void SocialHooks::GoToInstagram() { CallOrLog(goToInstagram, "GameManager.GoToInstagram"); }
void SocialHooks::InitAuthIE() { CallOrLog(restartGame, "GameManager.InitAuthIE"); }

void SocialHooks::ShowUpdateAppOption(bool forceUpdate) {
  if (showUpdateAppOption) showUpdateAppOption(forceUpdate);
  else LogNotBuiltYet("GameManager.ShowUpdateAppOption");
}

bool SocialHooks::IsLoggedToFacebook() {
  if (isLoggedToFacebook) return isLoggedToFacebook();
  LogNotBuiltYet("AuthController.IsLoggedToFacebook");
  return false;
}

// With no hook the callback is dropped uncalled, so a caller that waits for it must test the hook
// first, as ConnectFacebook does.
void SocialHooks::ConnectOrDisconnetFacebook(UserCallback callback) {
  if (connectOrDisconnectFacebook) connectOrDisconnectFacebook(std::move(callback));
  else LogNotBuiltYet("AuthController.ConnectOrDisconnetFacebook");
}

std::string SocialHooks::GetCurrUserIsland() {
  if (currentIsland) return currentIsland();
  LogNotBuiltYet("PathCreator.GetCurrUserIsland");
  return {};
}

bool SocialHooks::IsFirstLevelOnIsland() {
  if (isFirstLevelOnIsland) return isFirstLevelOnIsland();
  LogNotBuiltYet("PathCreator.IsFirstLevelOnIsland");
  return false;
}

engine::Task<std::optional<std::vector<LevelUser>>> SocialHooks::GetLevelLeaderboard(bool isFirstTime,
                                                                                     const std::string& sortBy,
                                                                                     int level, int count) {
  if (levelLeaderboard) return levelLeaderboard(isFirstTime, sortBy, level, count);
  LogNotBuiltYet("LevelAPI.GetLeaderboard");
  // The task is already finished, so a caller awaiting it goes on at once; nullopt keeps "no
  // answer" apart from an empty board.
  return engine::Task<std::optional<std::vector<LevelUser>>>::FromResult(std::nullopt);
}

// Hooks are cleared one by one, so a newly added hook needs its line here too, or it would survive
// the reset.
void SocialHooks::Reset() {
  goToStore = goToFacebook = goToInstagram = nullptr;
  showUpdateAppOption = nullptr;
  restartGame = nullptr;
  isLoggedToFacebook = nullptr;
  connectOrDisconnectFacebook = nullptr;
  currentIsland = nullptr;
  isFirstLevelOnIsland = nullptr;
  levelLeaderboard = nullptr;
}

}  // namespace lex
