#include "player/user_fortune_data.h"

#include "backend/json_form_impl.h"
#include "player/common_data.h"
#include "player/settings_prefs.h"

namespace lex {

void UserFortuneData::ChangeFortuneSpin(int numToAdd) {
  if (!CommonData::settingsPrefs) return;
  SettingsPrefs& settings = *CommonData::settingsPrefs;
  UserFortuneData fortune = settings.GetUserFortuneData();
  fortune.SetFortuneSpins(fortune.FortuneSpins() + numToAdd);
  if (numToAdd < 0) fortune.SetTotalSpinsFromStart(fortune.TotalSpinsFromStart() + 1);
  settings.SetUserFortuneData(fortune);
  if (numToAdd > 0) spinsGained.Invoke(numToAdd);
}

bool UserFortuneData::UseSpinCurrency() {
  if (!CommonData::settingsPrefs || CommonData::settingsPrefs->GetUserFortuneData().FortuneSpins() <= 0) return false;
  ChangeFortuneSpin(-1);
  return true;
}

}  // namespace lex

LEX_JSON_FORM(lex::UserFortuneData);
