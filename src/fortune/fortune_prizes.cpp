// Where wheel prizes go: into the intact piggy bank, or straight into the coins once it is
// broken; the breaking itself; and the prize of a spin that was cut short.
#include <string>

#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "fortune/fortune_wheel_manager.h"
#include "platform/sound_player.h"
#include "player/common_data.h"
#include "player/player_api.h"
#include "player/settings_prefs.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"

namespace lex {

namespace Tweens = engine::Tweens;
using engine::SceneObject;

// Points at the settings' own record, so a change made through it shows at once in memory and
// still has to be saved. Null until the settings are loaded, which callers must check.
UserFortuneData* FortuneWheelManager::Record() const {
  return CommonData::settingsPrefs ? &CommonData::settingsPrefs->GetUserFortuneData() : nullptr;
}

void FortuneWheelManager::SaveRecord() {
  if (UserFortuneData* record = Record()) CommonData::settingsPrefs->SetUserFortuneData(*record);
}

// Returns -1 for a slot outside the current list, which HandlePrize takes as no prize. With the
// default coinItems, slot 4 gives 500 and slot 8 gives -1.
int FortuneWheelManager::GetPrize(int prizeInd) const {
  if (currPrizeList.empty() || prizeInd < 0 || prizeInd >= static_cast<int>(currPrizeList.size())) return -1;
  return currPrizeList[static_cast<size_t>(prizeInd)];
}

void FortuneWheelManager::HandlePrize(int prizeVal) {
  UserFortuneData* record = Record();
  if (!record) return;
  record->SetPendingPrizeSlot(UserFortuneData::kNoPendingPrize);  // saved with the prize below
  if (prizeVal == -1) {
    // Even without a prize the cleared slot has to be saved, or the same spin would come up as
    // unpaid at the next opening.
    SaveRecord();
  } else if (record->IsPiggyBroke()) {
    PlayerAPI::AddCoins(static_cast<float>(prizeVal), true, true);
    SaveRecord();
  } else {
    AddCoinsToPig(prizeVal);
  }
}

void FortuneWheelManager::AddCoinsToPig(int coins) {
  if (const UserFortuneData* record = Record()) SetPigCoins(record->PiggyCoinsNum() + coins);
}

// Sets the total, not an amount to add. The record is saved before the piggy bank object is looked
// at, so a scene without one still keeps the coins.
void FortuneWheelManager::SetPigCoins(int coins) {
  UserFortuneData* record = Record();
  if (!record) return;
  record->SetPiggyCoinsNum(coins);
  SaveRecord();
  if (!piggyBank) return;
  UIAnimationUtility::ScaleAppearByVal(piggyBank.get(), piggyBank->LocalScale(), 0.05f, 0.3f);
  StopCoroutine(piggyCounting_);  // a newer count replaces one still counting
  piggyCounting_ = StartCoroutine(UIAnimationUtility::SlidingNumbersIE(piggyBank->Find("piggy_coins"), coins));
}

// Looks the recorded slot up in currPrizeList, which must be filled by then. HandlePrize clears
// the slot, so a second call finds nothing to pay.
void FortuneWheelManager::PayUnpaidSpin() {
  const UserFortuneData* record = Record();
  if (!record || record->PendingPrizeSlot() == UserFortuneData::kNoPendingPrize) return;
  const int slot = record->PendingPrizeSlot();
  Debugy("a spin that was cut short is paid now: slot " + std::to_string(slot));
  HandlePrize(GetPrize(slot));
}

void FortuneWheelManager::ShowPiggyBank(bool shown) {
  if (!piggyBank) return;
  if (shown) {
    // Running tweens are killed first, because they would go on writing over the scale and
    // rotation restored here. This undoes what a shake, crack or shrink left on the object.
    Tweens::KillAll(piggyBank.get());
    piggyBank->SetLocalScale(piggyScale_);
    piggyBank->SetLocalRotation(0);
    if (auto* image = piggyBank->GetComponent<engine::Image>()) image->sprite = intactPiggySprite_;
  }
  piggyBank->SetActive(shown);
}

void FortuneWheelManager::AskToBreakPiggyBank() {
  const UserFortuneData* record = Record();
  if (!record || record->IsPiggyBroke() || currentlyAnimating || !DialogController::instance) return;
  const int coins = record->PiggyCoinsNum();
  if (coins <= 0) {
    if (UIAnimationUtility::instance)
      UIAnimationUtility::instance->PopupText(TextUtils::GetLocalText("PIGGY_EMPTY_TITLE"),
                                              TextUtils::GetLocalText("PIGGY_EMPTY_DESC"), false);
    return;
  }
  // The answer can come after this component is gone, so the callback holds a checked reference.
  engine::Ref<FortuneWheelManager> self(this);
  DialogController::instance->GeneralDialog(
      TextUtils::GetLocalText("PIGGY_BREAK_TITLE"),
      FormatText(TextUtils::GetLocalText("PIGGY_BREAK_DESC"), {std::to_string(coins)}), false,
      [self] {
        if (self) self->BreakPiggyBank();
      },
      [] {}, TextUtils::GetLocalText("PIGGY_BREAK_BUTTON"), TextUtils::GetLocalText("CANCEL"));
}

void FortuneWheelManager::BreakPiggyBank() {
  UserFortuneData* record = Record();
  // The conditions are tested again because the state may have changed between the question and
  // the answer.
  if (!record || record->IsPiggyBroke() || record->PiggyCoinsNum() <= 0 || currentlyAnimating) return;
  const int coins = record->PiggyCoinsNum();
  // The broken piggy bank is saved before its coins are paid: if the save fails nothing
  // happens, and coins are never paid out of a piggy bank that may still be whole.
  record->SetIsPiggyBroke(true);
  record->SetPiggyCoinsNum(0);
  if (!CommonData::settingsPrefs->SetUserFortuneData(*record)) {
    // `record` is the settings' own copy in memory, so after a failed save it is put back to a
    // whole piggy bank with its coins.
    record->SetIsPiggyBroke(false);
    record->SetPiggyCoinsNum(coins);
    if (DialogController::instance)
      DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"),
                                                TextUtils::GetLocalText("FORTUNE_NOT_SAVED"), true);
    return;
  }
  PlayerAPI::AddCoins(static_cast<float>(coins), true, true);  // at once: leaving mid-animation loses nothing
  StartCoroutine(BreakPiggyBankIE());
}

// Plays the breaking only; the coins are already paid. While currentlyAnimating is set, Spin and a
// second break are refused. The pig is checked again after the waits, since it may be destroyed
// during them.
engine::Step FortuneWheelManager::BreakPiggyBankIE() {
  currentlyAnimating = true;
  exitShown.Invoke(false);
  engine::Ref<SceneObject> pig = piggyBank;
  if (pig) {
    // A shake, then the crack.
    auto shake = Tweens::Sequence();
    shake.SetTarget(pig.get());
    for (float angle : {-9.0f, 9.0f, -7.0f, 7.0f, 0.0f}) shake.Append(Tweens::LocalRotate(pig.get(), angle, 0.07f));
    // The five turns of 0.07 seconds take 0.35, so the shake is over before the sprite changes.
    co_await engine::WaitSeconds(0.4);
    if (!pig) co_return;
    if (auto* image = pig->GetComponent<engine::Image>(); image && brokenPiggySprite) image->sprite = brokenPiggySprite;
    SceneObjectExtension::SetActive(pig->Find("piggy_coins"), false);
  }
  platform::Sound::Get().Play("Wheel", "piggy_break", 0.6f);
  if (VFXUI::instance && pig) UIAnimationUtility::AddUIPrefabAnim(pig.get(), VFXUI::instance->CoinPoofPrefab);
  co_await engine::WaitSeconds(0.9);
  if (pig) UIAnimationUtility::ShrinkAndDestory(pig.get(), 0.4f, nullptr, false);
  // Outlasts the 0.4 second shrink, so the coin label is not switched on again while the pig can
  // still be seen. ShowPiggyBank restores scale, rotation and sprite, but not that label.
  co_await engine::WaitSeconds(0.7);
  if (pig) SceneObjectExtension::SetActive(pig->Find("piggy_coins"), true);
  currentlyAnimating = false;
  exitShown.Invoke(true);
}

}  // namespace lex
