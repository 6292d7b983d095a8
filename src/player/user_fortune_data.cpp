#include "player/user_fortune_data.h"

#include "app/common_data.h"
#include "app/screen_controller.h"
#include "player/json_form_impl.h"
#include "player/settings_prefs.h"
#include "ui/hud_controller.h"

namespace lex {

void UserFortuneData::ChangeFortuneSpin(int numToAdd) {
  if (!CommonData::settingsPrefs) return;
  SettingsPrefs& settings = *CommonData::settingsPrefs;
  UserFortuneData fortune = settings.GetUserFortuneData();
  fortune.SetFortuneSpins(fortune.FortuneSpins() + numToAdd);
  if (numToAdd < 0) fortune.SetTotalSpinsFromStart(fortune.TotalSpinsFromStart() + 1);
  settings.SetUserFortuneData(fortune);
  HUDController* hud = HUDController::instance.get();
  if (numToAdd > 0 && hud && ScreenController::currScreen == ScreenController::Screens::FortuneArea)
    hud->StartCoroutine(hud->AddSpinAnimIE(1));
}

bool UserFortuneData::UseSpinCurrency() {
  if (!CommonData::settingsPrefs || CommonData::settingsPrefs->GetUserFortuneData().FortuneSpins() <= 0) return false;
  ChangeFortuneSpin(-1);
  return true;
}

}  // namespace lex

LEX_JSON_FORM(lex::UserFortuneData);
