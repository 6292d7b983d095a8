// The dialog of a Facebook device login: while the login waits for the player, it shows the
// short code and the address where to enter it, with a button that opens the address in the
// browser and one that gives the login up. It opens when the client announces the code and
// closes with Close or when it goes.
#pragma once

#include "engine/ref.h"
#include "engine/scene_object.h"
#include "platform/facebook.h"

namespace lex {

class FacebookCodeDialog {
 public:
  explicit FacebookCodeDialog(platform::FacebookClient& client);
  ~FacebookCodeDialog() { Close(); }
  FacebookCodeDialog(const FacebookCodeDialog&) = delete;
  FacebookCodeDialog& operator=(const FacebookCodeDialog&) = delete;
  void Close();

 private:
  void Open(const platform::FacebookDeviceCode& code);

  platform::FacebookClient& client_;
  platform::FacilityListener<platform::Facebook> listening_;
  engine::Ref<engine::SceneObject> dialog_, black_;
};

}  // namespace lex
