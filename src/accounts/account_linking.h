// Linking a Facebook or Apple identity to the player, shared by both sign-ins. The identity's
// cloud record (`found`) and the current record meet here: with no record for the identity the
// current player becomes the identity's player (a new record is made only without one); with one
// and no current record, that record is bound to this device; with both, the record further on
// the map survives (ties keep the current one) under this device's ids, and the other cloud
// node goes. The identity's own changes (name, picture, id) are then written to the survivor.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/step.h"
#include "engine/task.h"
#include "ui/dialog_controller.h"

namespace lex {

class DBUser;

struct IdentityLink {
  enum class Kind { Facebook, Apple };
  Kind kind = Kind::Facebook;
  std::string id;  // the Facebook or Apple user id
  // Writes the identity's name, e-mail, id (and picture) into the surviving record and saves it.
  std::function<void(DBUser& current)> update;
  // Makes a new record for the identity; sign-in completion installs it.
  std::function<engine::Task<std::shared_ptr<DBUser>>()> makeNew;
};

enum class LinkResult {
  Updated,    // the current record took the identity (and maybe the other record's progress)
  Installed,  // the identity's record was bound to this device and installed
  Created,    // a new record was made for the identity
  Failed,     // a cloud read failed; nothing changed
};

// The link, as a step; `result` says how it ended.
engine::Step LinkAccountIE(IdentityLink link, LinkResult& result);

// The waiting dialog of both sign-ins ("LOADING", "LOADING_DATA_NO_EXIT", no buttons), open
// from its making until Close or its end.
class WaitingDialog {
 public:
  WaitingDialog();
  ~WaitingDialog() { Close(); }
  WaitingDialog(const WaitingDialog&) = delete;
  WaitingDialog& operator=(const WaitingDialog&) = delete;
  void Close();

 private:
  std::function<void()> close_;
};

}  // namespace lex
