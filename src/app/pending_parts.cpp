#include "app/pending_parts.h"

#include "app/game_behaviour.h"

namespace lex::pending {

namespace {
void NotBuilt(const char* what) { GameBehaviour::Debugy(std::string(what) + " is not built yet"); }
}  // namespace

void HudAuth() { NotBuilt("HUDController.AuthHUD"); }
void HudBoard() { NotBuilt("HUDController.BoardHUD"); }
void HudMap() { NotBuilt("HUDController.MapHUD"); }
void HudFortune() { NotBuilt("HUDController.FortuneHUD"); }
void SetFortuneIcon() { NotBuilt("HUDController.SetFortuneIcon"); }
void SetCurrScreen(const std::string&) { NotBuilt("EventController.SetCurrScreen"); }
void ShutOffTutorial() { NotBuilt("TutorialController.ShutOffTutorial"); }
bool LevelTimerRuns() { return false; }
void PlayerHadQuitTimeStage() { NotBuilt("BoardUI.PlayerHadQuitTimeStage"); }
void CloseEnlargedImageIfOpen() {}
int FortuneOpenLevel() { return 0; }
int PlayerLevel() { return 1; }
void ShowFortuneUnavailable(int) { NotBuilt("DialogController.GeneralDialog"); }
void AskToQuit() { NotBuilt("DialogController.GeneralDialog"); }

}  // namespace lex::pending
