// TamperReaction: the game's one answer to a protected value that was changed by hand on the
// device. The current player record is blocked and saved, and the start-up sequence runs again,
// which ends on the sign-in screen with "USER_BLOCKED". A tamper found before any record is
// installed (while sign-in is still reading the device) blocks the record sign-in installs.
// A record that is blocked already is left alone, so the reaction never loops.
#pragma once

#include "ui/game_behaviour.h"

namespace lex {

class DBUser;

class TamperReaction : public engine::ComponentOf<TamperReaction, GameBehaviour>,
                       public SingleInstance<TamperReaction> {
 public:
  std::string KindName() const override { return "TamperReaction"; }
  void Awake() override;
  void OnDestroy() override;

  // What the preferences store's tamper report runs (on the main thread).
  static void OnTamperDetected();
  // Blocks `user` when a tamper was found before it was installed; true when it did.
  static bool ApplyPendingBlock(DBUser& user);

  static inline bool tamperPending = false;
};

}  // namespace lex
