/*
 * Leads a tap on the laboratory through a chain of steps, each of which may end it: right to play,
 * next level, confirmation, wait, host's words, level. OnMapTap handles the first three and
 * PassGate the wait, after which SpeakThenOpen shows the host's dialogs one by one and loads the
 * level. The level chosen at the tap is carried through the whole chain, so it is not looked up
 * again after the dialogs.
 */
#include "map/vip_level.h"

#include "map/waiting_gate.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "puzzle/level_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

DialogController* Dialogs() { return DialogController::instance.get(); }

void OpenVIPLevel(const LevelPtr& vipLevel) {
  if (LevelController::instance) LevelController::instance->LoadLevel(vipLevel, true);
}

}  // namespace

// The two lists run in parallel: SpeakThenOpen checks its index against texts alone, so happy
// needs an entry for each text. Numbers without a case give empty lists, and the level then opens
// without words.
VIPLevel::HostWords VIPLevel::HostWordsFor(int vipLevelNum) {
  switch (vipLevelNum) {
    case 0: return {{"ZOREL_VIP_0", "ZOREL_VIP_01"}, {true, false}, true};
    case 1: return {{"ZOREL_VIP_3"}, {true}, true};
    case 9: return {{"ZOREL_VIP_10"}, {false}, false};
    case 16: return {{"ZOREL_VIP_17"}, {true}, true};
    case 19: return {{"ZOREL_VIP_20"}, {false}, true};
    default: return {};
  }
}

void VIPLevel::NotVIPDialog() {
  if (Dialogs())
    Dialogs()->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), FormatText(Localized("NO_VIP"), {Localized("VIP")}), false);
}

void VIPLevel::OnMapTap() {
  if (!Dialogs() || Dialogs()->IsDialogActive()) return;
  DBUser* player = CommonData::dbUser.get();
  if (!player || !player->IsVIP()) {
    NotVIPDialog();
    return;
  }
  LevelPtr vipLevel = LevelController::instance ? LevelController::instance->GetVIPLevelSO() : nullptr;
  if (!vipLevel) {
    Dialogs()->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), Localized("NO_LEVELS"), true);
    return;
  }
  // VIPLevelNum counts from zero, so the player reads 1 for the first level.
  std::string text = FormatText(Localized("START_VIP_LEVEL"), {std::to_string(player->VIPLevelNum() + 1), Localized("THE_LABORATORY")});
  // The answer to the dialog comes later, when this component may be gone; the reference is tested
  // before PassGate is called on it.
  engine::Ref<VIPLevel> self(this);
  Dialogs()->GeneralDialog(Localized("VIP"), text, false, [self, vipLevel] {
    if (self) self->PassGate(vipLevel);
  }, [] {});
}

// Unlike the regular gate: no loading dialog, and neither the connection nor a time limit is
// asked about.
void VIPLevel::PassGate(LevelPtr vipLevel) {
  const double lostAt = CommonData::settingsPrefs ? CommonData::settingsPrefs->VIPTimeOfWrongAns() : 0;
  auto open = [vipLevel] {
    const int played = CommonData::dbUser ? CommonData::dbUser->VIPLevelNum() : 0;
    SpeakThenOpen(vipLevel, HostWordsFor(played), 0);
  };
  // Zero stands for no recorded loss, so there is no wait to ask about.
  if (lostAt == 0) {
    open();
    return;
  }
  // Runs only after a paid skip. Clearing the time keeps the player from meeting the same wait
  // again on the next tap.
  auto skipped = [] {
    if (CommonData::settingsPrefs) CommonData::settingsPrefs->SetVIPTimeOfWrongAns(0);
  };
  WaitingGate::Check(lostAt, WaitingGate::WaitMinutes(Prices::WAIT_MIN_VIP_Q, LevelController::GetLevel()), nullptr,
                     skipped, open);
}

// Calls itself from each dialog's button with the next index. For level 0 with its two texts,
// indexes 0 and 1 open dialogs and index 2 loads the level. Without a dialog controller the
// remaining words are dropped and the level loads at once.
void VIPLevel::SpeakThenOpen(LevelPtr vipLevel, const HostWords& words, size_t index) {
  if (index >= words.texts.size() || !Dialogs()) {
    OpenVIPLevel(vipLevel);
    return;
  }
  // The first words of two may be turned down; the last ones lead into the level.
  Dialogs()->OpenZorelDialog(words.texts[index], words.happy[index], [vipLevel, words, index] {
    SpeakThenOpen(vipLevel, words, index + 1);
  }, nullptr, std::nullopt, words.sound);
}

}  // namespace lex
