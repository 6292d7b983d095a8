// SocialDialogs: the options dialog and its rows.
#include "engine/log.h"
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

// The first row's label: name, coins and version on a line each, then a blank line and the update
// hint while shouldUpdate is set. With no user the name line is empty and the coins count as 0.
std::string AccountText() {
  const std::shared_ptr<DBUser> user = CommonData::dbUser;
  std::string text = (user ? user->Username() : std::string()) + "\n" +
                     FormatText(Localized("YOU_HAVE_COINS"), {TextUtils::ShortestDecimal(user ? user->Coins() : 0.0f)}) +
                     "\n" + FormatText(Localized("VERSION"), {platform::App::Get().Version()});
  if (CommonData::shouldUpdate) text += "\n\n " + Localized("UPDATE_SUGGEST");
  return text;
}

using OptionsRow = SocialDialogs::OptionsRow;

void CloseDialog(const Ref<SceneObject>& dialog, const Ref<SceneObject>& black) {
  if (DialogController* dialogs = DialogController::instance.get()) dialogs->DestroyDialog(dialog.get(), black.get());
}

void ConnectFacebook(const std::function<void()>& refresh) {
  DialogController* dialogs = DialogController::instance.get();
  // The hook is tested before the loading dialog opens: an unset hook never runs the callback, and
  // the callback is what closes that dialog, so it would stay up.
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
    CloseDialog(loadingDialog, loadingBlack);
  });
}

// A row that flips one of the device's settings and shows the dialog again with its new text.
OptionsRow Switch(bool (SettingsPrefs::*get)() const, void (SettingsPrefs::*set)(bool), std::string keyWhenOn,
                  std::string keyWhenOff) {
  // Both closures outlive this call, so the member pointers and keys are captured by value. The
  // label names what a tap will do: while IsMuted is true the row reads UNMUTE; a tap stores
  // false, and the row then reads MUTE.
  return {[=] { return Localized((Settings().*get)() ? keyWhenOn : keyWhenOff); },
          [=](const std::function<void()>& refresh) {
            (Settings().*set)(!(Settings().*get)());
            // Labels are read only while the dialog is being built, so the flipped one shows after
            // a reopening.
            refresh();
          }};
}

std::vector<OptionsRow> MainRows() {
  std::vector<OptionsRow> rows;
  // The tap depends on the same flag that adds the hint to the label; without it a tap does
  // nothing.
  rows.push_back({AccountText, [](const std::function<void()>&) {
                    if (CommonData::shouldUpdate) SocialHooks::ShowUpdateAppOption(false);
                  }});
  rows.push_back({[] { return Localized(SocialHooks::IsLoggedToFacebook() ? "OPTIONS_FACEBOOK_LOGOUT" : "OPTIONS_FACEBOOK_LOGIN"); },
                  ConnectFacebook});
  rows.push_back(Switch(&SettingsPrefs::IsMuted, &SettingsPrefs::SetIsMuted, "UNMUTE", "MUTE"));
  rows.push_back(Switch(&SettingsPrefs::IsCancelVibrate, &SettingsPrefs::SetIsCancelVibrate, "VIBRATE", "UNVIBRATE"));
  OptionsRow reminders =
      Switch(&SettingsPrefs::DontShowNotifications, &SettingsPrefs::SetDontShowNotifications, "ENABLE_ALERTS",
             "DISABLE_ALERTS");
  // The capture copies the plain switch handler before onTap is overwritten, so flip is the old
  // handler and not this one calling itself.
  reminders.onTap = [flip = reminders.onTap](const std::function<void()>& refresh) {
    flip(refresh);
    // Read after the flip, so this is the new state: false before the tap gives true here and the
    // DISABLE_ALERTS_SUCC message.
    const bool nowOff = Settings().DontShowNotifications();
    if (DialogController* dialogs = DialogController::instance.get())
      dialogs->GeneralDialog(Localized("AHLA"), Localized(nowOff ? "DISABLE_ALERTS_SUCC" : "ENABLE_ALERTS_SUCC"),
                             false);
  };
  rows.push_back(std::move(reminders));
  return rows;
}

// One row under the main rows for each page; a tap shows the page in their place.
void AddPageRows(std::vector<OptionsRow>& rows, const Ref<SceneObject>& dialog, const Ref<SceneObject>& black) {
  for (const SocialDialogs::OptionsPage& page : SocialDialogs::optionsPages) {
    // The key is copied into both closures, so they hold no reference into optionsPages.
    rows.push_back({[key = page.titleKey] { return Localized(key); },
                    [key = page.titleKey, dialog, black](const std::function<void()>&) {
                      // Closing comes first because OptionsDialog returns at once while a dialog
                      // is active.
                      CloseDialog(dialog, black);
                      SocialDialogs::OptionsDialog(key);
                    }});
  }
}

// The first match wins, so with two pages of the same titleKey both rows would lead to the earlier
// one. The pointer goes into optionsPages and is good only until that vector changes.
const SocialDialogs::OptionsPage* FindPage(const std::string& titleKey) {
  for (const SocialDialogs::OptionsPage& page : SocialDialogs::optionsPages)
    if (page.titleKey == titleKey) return &page;
  return nullptr;
}

}  // namespace

void SocialDialogs::OptionsDialog(const std::string& page) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || dialogs->IsDialogActive()) return;
  // An empty name stands for the main rows, so null here has two meanings; the check below tells
  // an unknown page apart and logs it instead of showing the main rows.
  const OptionsPage* shownPage = page.empty() ? nullptr : FindPage(page);
  if (!page.empty() && !shownPage) {
    engine::LogError("options", "no options page \"" + page + "\"");
    return;
  }
  SceneObject* black = dialogs->CreateBlackScreen(false);
  dialogs->PlayDialogSound(true);
  SceneObject* dialog = dialogs->CopyDialog(DialogController::Dialogs::OptionsDialog);
  if (!dialog) {
    // The black screen was made before the copy failed and has to be taken down again, or it would
    // stay up without a dialog.
    dialogs->DestroyDialog(nullptr, black, false);
    return;
  }
  dialogs->currDialog = dialog;
  // The closures below run after this call has returned, when the dialog may already be destroyed,
  // hence Refs and not the raw pointers.
  Ref<SceneObject> dialogRef = dialog, blackRef = black;
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized(shownPage ? page : "OPTIONS_TITLE"));
  // A page's exit, and the back key, lead back to the main rows.
  const std::function<void()> exit = [dialogRef, blackRef, onPage = shownPage != nullptr] {
    CloseDialog(dialogRef, blackRef);
    if (onPage) OptionsDialog();
  };
  SceneObjectExtension::AddButtonListener(dialog->Find("exit_butt"), exit, true);
  dialogs->OnBackKey(dialog, exit);
  if (SceneObject* contact = dialog->Find("contact_button")) {
    contact->SetActive(!shownPage);
    SceneObjectExtension::FaceReadingDirection(contact);
    TextUtils::SetText(contact->Find("text"), Localized("REPORT_TITLE"));
    SceneObjectExtension::AddButtonListener(contact, [] { OpenReportDialog(); }, true);
  }
  SceneObject* grid = dialog->Find("dialog_body/grid");
  // Rows that come with the copied dialog are cleared; they can still be children for a while,
  // which AddOptionDialogRow allows for when it counts.
  for (SceneObject* row : SceneObjectExtension::Children(grid)) engine::Destroy(row);
  const std::function<void()> refresh = [dialogRef, blackRef, page] {
    CloseDialog(dialogRef, blackRef);
    OptionsDialog(page);
  };
  std::vector<OptionsRow> rows = shownPage ? shownPage->rows() : MainRows();
  if (!shownPage) AddPageRows(rows, dialogRef, blackRef);
  for (const OptionsRow& row : rows)
    AddOptionDialogRow(grid, row.text(), [onTap = row.onTap, refresh] { onTap(refresh); });
  dialog->SetActive(true);
  dialogs->StartCoroutine(dialogs->DialogAnimIE(dialog, true, true));
  EventController::SetCurrScreen("options_dialog");
}

void SocialDialogs::AddOptionDialogRow(SceneObject* grid, const std::string& rowText, std::function<void()> rowCallback) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || !grid) return;
  int rows = 0;
  // Rows awaiting destruction are left out, so numbering starts at 1: with three old rows pending
  // and two new ones added, the count is 2 and the next is options_row_3.
  for (SceneObject* child : grid->Children()) rows += !child->IsDestroyPending();
  SceneObject* row = engine::Instantiate(dialogs->optionsDialogRowPrefab, grid);
  if (!row) return;
  row->SetName("options_row_" + std::to_string(rows + 1));  // rows are told apart by their place
  SceneObjectExtension::AddButtonListener(row, std::move(rowCallback), true);
  TextUtils::SetText(row->Find("row_text"), rowText);
}

}  // namespace lex
