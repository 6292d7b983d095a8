// Calls from the screens into classes of the heads-up display, dialogs, analytics, the board,
// the tutorial and the catalogue, gathered in one place while those classes are being built.
// Each answers with what the game would do without them and logs that it is not built yet.
#pragma once

#include <string>

namespace lex::pending {

void HudAuth();
void HudBoard();
void HudMap();
void HudFortune();
void SetFortuneIcon();
void SetCurrScreen(const std::string& screenName);
void ShutOffTutorial();
bool LevelTimerRuns();
void PlayerHadQuitTimeStage();
void CloseEnlargedImageIfOpen();
int FortuneOpenLevel();
int PlayerLevel();
void ShowFortuneUnavailable(int openLevel);
void AskToQuit();

}  // namespace lex::pending
