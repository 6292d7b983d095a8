/*
 * Passes calls from the screens on to the HUD and dialog controllers, and gives a fixed answer or
 * a log line for the rest. Calls that need a controller test its instance first and do nothing
 * while there is none, so screens may call them at any point of the start-up. Nothing is stored
 * here between calls.
 */
#include "app/pending_parts.h"

#include "app/game_behaviour.h"
#include "player/prices.h"
#include "platform/system_services.h"
#include "ui/dialog_controller.h"
#include "ui/hud_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex::pending {

namespace {
void NotBuilt(const char* what) { GameBehaviour::Debugy(std::string(what) + " is not built yet"); }
}  // namespace

void HudAuth() {
  if (HUDController::instance) HUDController::instance->AuthHUD();
}
void HudBoard() {
  if (HUDController::instance) HUDController::instance->BoardHUD();
}
void HudMap() {
  if (HUDController::instance) HUDController::instance->MapHUD();
}
void HudFortune() {
  if (HUDController::instance) HUDController::instance->FortuneHUD();
}
void SetFortuneIcon() { NotBuilt("HUDController.SetFortuneIcon"); }
void SetCurrScreen(const std::string&) { NotBuilt("EventController.SetCurrScreen"); }
void ShutOffTutorial() { NotBuilt("TutorialController.ShutOffTutorial"); }
// A fixed answer, given without a log line, as are the open level and the player level below.
bool LevelTimerRuns() { return false; }
void PlayerHadQuitTimeStage() { NotBuilt("BoardUI.PlayerHadQuitTimeStage"); }
void CloseEnlargedImageIfOpen() {}
int FortuneOpenLevel() { return Prices::FORTUNE_OPEN_LEVEL; }
int PlayerLevel() { return 1; }

void ShowFortuneUnavailable(int openLevel) {
  if (!DialogController::instance) return;
  std::string text = FormatText(TextUtils::GetLocalText("FORTUNE_AREA_UNAVAILABLE"), {std::to_string(openLevel)});
  DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"), text, true);
}

// The callbacks stand in the same order as the button texts: PLAY has an empty action, and QUIT
// ends the app.
void AskToQuit() {
  if (!DialogController::instance) return;
  DialogController::instance->GeneralDialog(
      TextUtils::GetLocalText("QUIT_GAME_TITLE"), TextUtils::GetLocalText("SURE_QUIT_GAME"), false, [] {},
      [] { platform::App::Get().Quit(); }, TextUtils::GetLocalText("PLAY"), TextUtils::GetLocalText("QUIT"));
}

}  // namespace lex::pending
