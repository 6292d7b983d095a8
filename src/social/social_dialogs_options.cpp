// SocialDialogs: the options dialog and its rows.
#include "engine/scene_object.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"
#include "social/event_controller.h"
#include "social/social_dialogs.h"
#include "social/social_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

// The settings record, loaded (or made) when nothing has loaded it yet.
SettingsPrefs& Settings() {
  if (!CommonData::settingsPrefs) CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  return *CommonData::settingsPrefs;
}

std::string AccountText() {
  const std::shared_ptr<DBUser> user = CommonData::dbUser;
  std::string text = (user ? user->Username() : std::string()) + "\n" +
                     FormatText(Localized("YOU_HAVE_COINS"), {TextUtils::ShortestDecimal(user ? user->Coins() : 0.0f)}) +
                     "\n" + FormatText(Localized("VERSION"), {platform::App::Get().Version()});
  if (CommonData::shouldUpdate) text += "\n\n " + Localized("UPDATE_SUGGEST");
  return text;
}

// The dialog closes and opens again with the rows as they are now.
std::function<void()> Refresher(Ref<SceneObject> dialog, Ref<SceneObject> black) {
  return [dialog, black] {
    if (DialogController* dialogs = DialogController::instance.get()) dialogs->DestroyDialog(dialog.get(), black.get());
    SocialDialogs::OptionsDialog();
  };
}

void ConnectFacebook(const std::function<void()>& refresh) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || !SocialHooks::connectOrDisconnectFacebook) {
    SocialHooks::ConnectOrDisconnetFacebook(nullptr);  // says it is not built yet
    return;
  }
  DialogController::DialogAndBlack loading = dialogs->LoadingDialog();
  Ref<SceneObject> loadingDialog = loading.first, loadingBlack = loading.second;
  SocialHooks::ConnectOrDisconnetFacebook([refresh, loadingDialog, loadingBlack](std::shared_ptr<DBUser> user) {
    if (user) {
      PlayerAPI::SaveUser();
      SocialHooks::InitAuthIE();
      // The loading dialog still counts as open here, so the options dialog closes for good.
      refresh();
    }
    if (DialogController* dialogs = DialogController::instance.get())
      dialogs->DestroyDialog(loadingDialog.get(), loadingBlack.get());
  });
}

void AddRows(SceneObject* grid, const std::function<void()>& refresh) {
  SettingsPrefs& settings = Settings();
  SocialDialogs::AddOptionDialogRow(grid, AccountText(), [] {
    if (CommonData::shouldUpdate) SocialHooks::ShowUpdateAppOption(false);
  });
  SocialDialogs::AddOptionDialogRow(
      grid, Localized(SocialHooks::IsLoggedToFacebook() ? "OPTIONS_FACEBOOK_LOGOUT" : "OPTIONS_FACEBOOK_LOGIN"),
      [refresh] { ConnectFacebook(refresh); });
  SocialDialogs::AddOptionDialogRow(grid, Localized(settings.IsMuted() ? "UNMUTE" : "MUTE"), [refresh] {
    Settings().SetIsMuted(!Settings().IsMuted());
    refresh();
  });
  SocialDialogs::AddOptionDialogRow(grid, Localized(settings.IsCancelVibrate() ? "VIBRATE" : "UNVIBRATE"), [refresh] {
    Settings().SetIsCancelVibrate(!Settings().IsCancelVibrate());
    refresh();
  });
  SocialDialogs::AddOptionDialogRow(
      grid, Localized(settings.DontShowNotifications() ? "ENABLE_ALERTS" : "DISABLE_ALERTS"), [refresh] {
        const bool nowOff = !Settings().DontShowNotifications();
        Settings().SetDontShowNotifications(nowOff);
        refresh();
        if (DialogController* dialogs = DialogController::instance.get())
          dialogs->GeneralDialog(Localized("AHLA"), Localized(nowOff ? "DISABLE_ALERTS_SUCC" : "ENABLE_ALERTS_SUCC"),
                                 false);
      });
}

}  // namespace

void SocialDialogs::OptionsDialog() {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || dialogs->IsDialogActive()) return;
  SceneObject* black = dialogs->CreateBlackScreen(false);
  dialogs->PlayDialogSound(true);
  SceneObject* dialog = dialogs->CopyDialog(DialogController::Dialogs::OptionsDialog);
  if (!dialog) {
    dialogs->DestroyDialog(nullptr, black, false);
    return;
  }
  dialogs->currDialog = dialog;
  Ref<SceneObject> dialogRef = dialog, blackRef = black;
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized("OPTIONS_TITLE"));
  SceneObjectExtension::AddButtonListener(
      dialog->Find("exit_butt"),
      [dialogRef, blackRef] {
        if (DialogController* d = DialogController::instance.get()) d->DestroyDialog(dialogRef.get(), blackRef.get());
      },
      true);
  if (SceneObject* contact = dialog->Find("contact_button")) {
    SceneObjectExtension::FaceReadingDirection(contact);
    TextUtils::SetText(contact->Find("text"), Localized("REPORT_TITLE"));
    SceneObjectExtension::AddButtonListener(contact, [] { OpenReportDialog(); }, true);
  }
  SceneObject* grid = dialog->Find("dialog_body/grid");
  for (SceneObject* row : SceneObjectExtension::Children(grid)) engine::Destroy(row);
  AddRows(grid, Refresher(dialogRef, blackRef));
  dialog->SetActive(true);
  dialogs->StartCoroutine(dialogs->DialogAnimIE(dialog, true, true));
  EventController::SetCurrScreen("options_dialog");
}

void SocialDialogs::AddOptionDialogRow(SceneObject* grid, const std::string& rowText, std::function<void()> rowCallback) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || !grid) return;
  int rows = 0;
  for (SceneObject* child : grid->Children()) rows += !child->IsDestroyPending();
  SceneObject* row = engine::Instantiate(dialogs->optionsDialogRowPrefab, grid);
  if (!row) return;
  row->SetName("options_row_" + std::to_string(rows + 1));  // rows are told apart by their place
  SceneObjectExtension::AddButtonListener(row, std::move(rowCallback), true);
  TextUtils::SetText(row->Find("row_text"), rowText);
}

}  // namespace lex
