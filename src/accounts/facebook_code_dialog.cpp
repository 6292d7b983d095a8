/*
 * Puts up a dialog with the code and address of a Facebook device login when the client announces
 * them, and takes it down again. The constructor subscribes to onDeviceCode, and each announcement
 * runs Open, which builds a black screen and a dialog, fills in the texts and wires the two
 * buttons. Close ends the subscription before it destroys both objects, so a closed instance hears
 * no further codes. The subscription captures this, which is why the destructor goes through Close
 * as well.
 */
#include "accounts/facebook_code_dialog.h"

#include "accounts/auth_controller.h"
#include "platform/facebook.h"
#include "platform/system_services.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {
// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
// It is case-sensitive.
bool IsWebAddress(const std::string& address) {
  return address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
}
}  // namespace

FacebookCodeDialog::FacebookCodeDialog(platform::FacebookClient& client)
    : client_(client),
      listening_(&platform::FacebookClient::onDeviceCode, [this](const platform::FacebookDeviceCode& code) { Open(code); }) {}

void FacebookCodeDialog::Open(const platform::FacebookDeviceCode& code) {
  DialogController* dialogs = DialogController::instance.get();
  // While a dialog is up, a further code is ignored and the first stays on show.
  if (!dialogs || !AuthController::instance || dialog_) return;
  engine::SceneObject* black = dialogs->CreateBlackScreen(true);
  engine::SceneObject* dialog = dialogs->CopyDialog(AuthController::instance->facebookCodeDialog);
  // The black screen exists already at this point and no member holds it yet, so it has to be
  // destroyed here or it would stay over the game.
  if (!dialog) {
    dialogs->DestroyDialog(nullptr, black, false);
    return;
  }
  dialogs->PlayDialogSound(true);
  dialog_ = dialog;
  black_ = black;
  TextUtils::SetText(dialog->Find("ribbon/title_text"), TextUtils::GetLocalText("FACEBOOK_LOGIN_TITLE"));
  TextUtils::SetText(dialog->Find("desc_text"), TextUtils::GetLocalText("FACEBOOK_LOGIN_DESC"));
  TextUtils::SetText(dialog->Find("code_panel/code_text"), code.userCode, false);
  TextUtils::SetText(dialog->Find("address_text"), code.verificationUri, false);
  // The button's handler keeps its own copy, since code is only a reference and may be gone by the
  // time of the tap.
  const std::string address = code.verificationUri;
  engine::SceneObject* open = dialog->Find("buttons/green_button");
  // An address without a web scheme still shows as text, but gets no button to open it.
  SceneObjectExtension::SetActive(open, IsWebAddress(address));
  TextUtils::SetText(open ? open->Find("text") : nullptr, TextUtils::GetLocalText("OPEN_LINK"));
  SceneObjectExtension::AddButtonListener(open, [address] { platform::Links::Get().Open(address); }, true);
  engine::SceneObject* cancel = dialog->Find("buttons/red_button");
  TextUtils::SetText(cancel ? cancel->Find("text") : nullptr, TextUtils::GetLocalText("CANCEL"));
  // The handler captures the client and not this, so it depends only on the client outliving the
  // dialog. It cancels the login and leaves the closing to Close.
  platform::FacebookClient* client = &client_;
  SceneObjectExtension::AddButtonListener(cancel, [client] { client->CancelLogIn(); }, true);
  dialog->SetActive(true);
  dialogs->StartCoroutine(dialogs->DialogAnimIE(dialog, true, true));
}

void FacebookCodeDialog::Close() {
  // Unsubscribing first keeps a late code from opening a new dialog during the teardown. The
  // references are cleared at the end, so the destructor finds nothing to destroy after an
  // explicit Close.
  listening_.Reset();
  if (DialogController::instance && (dialog_ || black_))
    DialogController::instance->DestroyDialog(dialog_.get(), black_.get());
  dialog_ = nullptr;
  black_ = nullptr;
}

}  // namespace lex
