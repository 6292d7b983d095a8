/*
 * Blocks and saves the player record when the preferences store reports a tampered value. Awake
 * hooks OnTamperDetected to the store. With a record installed, the block is immediate and a
 * restart is requested; without one, tamperPending keeps the report until IsAuthenticatedIE calls
 * ApplyPendingBlock on the new record.
 */
#include "accounts/tamper_reaction.h"

#include "accounts/auth_controller.h"
#include "engine/log.h"
#include "platform/prefs_store.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"

namespace lex {

void TamperReaction::Awake() {
  if (!RegisterInstance(this)) return;
  platform::Prefs::Get().onTamperDetected = [] { OnTamperDetected(); };
}

void TamperReaction::OnDestroy() {
  // Only the registered instance clears the hook; a rejected duplicate being destroyed must not
  // cut off the live one.
  if (instance.get() == this) platform::Prefs::Get().onTamperDetected = nullptr;
}

void TamperReaction::OnTamperDetected() {
  std::shared_ptr<DBUser> user = CommonData::dbUser;
  if (!user) {
    engine::LogWarning("tamper", "a protected value was changed on the device; the record is blocked once installed");
    tamperPending = true;
    return;
  }
  if (user->BlockUser()) return;
  engine::LogWarning("tamper", "a protected value was changed on the device: the player is blocked");
  user->SetBlockUser(true);
  PlayerAPI::SaveUser();
  AuthController::restartRequested.Invoke();
}

// Requests no restart, unlike OnTamperDetected: the sign-in that calls it goes on to the blocked
// check by itself.
bool TamperReaction::ApplyPendingBlock(DBUser& user) {
  if (!tamperPending) return false;
  // The report is used up even if the record turns out to be blocked already, in which case the
  // result is false and nothing is saved.
  tamperPending = false;
  if (user.BlockUser()) return false;
  engine::LogWarning("tamper", "a protected value was changed on the device: the player is blocked");
  user.SetBlockUser(true);
  PlayerAPI::SaveUser();
  return true;
}

}  // namespace lex
