/*
 * Changes the number of spins by copying the fortune record out of the settings, editing the copy
 * and handing it back whole.
 */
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
  // Listeners hear of gains alone, and after the changed record was handed to the settings.
  if (numToAdd > 0) spinsGained.Invoke(numToAdd);
}

bool UserFortuneData::UseSpinCurrency(std::int32_t prizeSlot) {
  if (!CommonData::settingsPrefs) return false;
  SettingsPrefs& settings = *CommonData::settingsPrefs;
  // Kept whole, so a failed save can put back the count, the total and the earlier pending slot
  // together.
  const UserFortuneData before = settings.GetUserFortuneData();
  if (before.FortuneSpins() <= 0) return false;
  UserFortuneData spent = before;
  spent.SetFortuneSpins(before.FortuneSpins() - 1);
  spent.SetTotalSpinsFromStart(before.TotalSpinsFromStart() + 1);
  spent.SetPendingPrizeSlot(prizeSlot);
  if (settings.SetUserFortuneData(spent)) return true;
  settings.SetUserFortuneData(before);  // a spin that was not saved as spent stays held
  return false;
}

}  // namespace lex

LEX_JSON_FORM(lex::UserFortuneData);
