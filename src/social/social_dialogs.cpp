// SocialDialogs: the leaderboard openers, the invite, report and rate dialogs.
#include "social/social_dialogs.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "platform/connectivity.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/messages_api.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "player/report_api.h"
#include "player/time_handler.h"
#include "social/event_controller.h"
#include "social/leaderboard_dialog.h"
#include "social/social_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

// Without a DialogController the message is dropped silently, so callers need not check for one
// first.
void Oops(const std::string& text) {
  if (DialogController::instance) DialogController::instance->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), text, true);
}

void OnTap(SceneObject* object, std::function<void()> action) {
  SceneObjectExtension::AddButtonListener(object, std::move(action), true);
}

// Opens a dialog of the scene over a black screen that lets touches through, and answers
// the action that shrinks it away and closes that black screen (the back key's action too).
std::function<void()> OpenSceneDialog(DialogController& dialogs, SceneObject* dialog) {
  SceneObject* black = dialogs.CreateBlackScreen(false);
  dialogs.PlayDialogSound(true);
  dialogs.currDialog = dialog;
  // Tweens still running on the dialog would compete with ScaleAppear for the same object.
  engine::Tweens::KillAll(dialog);
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true);
  Ref<SceneObject> dialogRef = dialog, blackRef = black;
  // The action may run long after this call, so it holds Refs instead of raw pointers and asks for
  // the controller again. DestroyDialog gets only the black screen, because the shrink already
  // takes care of the dialog.
  std::function<void()> close = [dialogRef, blackRef] {
    UIAnimationUtility::ShrinkAndDestory(dialogRef.get(), 0.3f, nullptr, false);
    if (DialogController* d = DialogController::instance.get()) d->DestroyDialog(nullptr, blackRef.get(), true, false);
  };
  dialogs.OnBackKey(dialog, close);  // the back key closes it as its exit button does
  return close;
}

// With no user loaded the answer is false, so the VIP board stays shut.
bool IsVIP() { return CommonData::dbUser && CommonData::dbUser->IsVIP(); }

// A report that could not be sent, put back into the input the next time the dialog opens.
std::string& UnsentReport() {
  // Lives as long as the process: the text outlasts the dialog and a scene change, but not a
  // restart of the game.
  static std::string unsent;
  return unsent;
}

// Fetches the time first, because SaveOnline takes it as an argument, then saves. Both outcomes
// close the loading dialog before showing their own message. The callbacks keep copies of the
// text, so the caller may clear its input field straight away.
void SaveReport(const std::string& text) {
  DialogController::DialogAndBlack loading = DialogController::instance->LoadingDialog();
  Ref<SceneObject> loadingDialog = loading.first, loadingBlack = loading.second;
  auto closeLoading = [loadingDialog, loadingBlack] {
    if (DialogController* d = DialogController::instance.get()) d->DestroyDialog(loadingDialog.get(), loadingBlack.get());
  };
  TimeHandler::GetTime([text, closeLoading](double time) {
    ReportAPI::SaveOnline(
        time, text,
        [closeLoading] {
          closeLoading();
          if (DialogController* d = DialogController::instance.get())
            d->GeneralDialog(Localized("AHLA"), Localized("REPORT_SENT"), false);
        },
        [text, closeLoading] {
          closeLoading();
          UnsentReport() = text;
          Oops(Localized("REPORT_NOT_SENT"));
        });
  });
}

// The send button: checks the text, sends it once and closes the dialog at once.
void SendReport(engine::InputField* input, SceneObject* sendButton, const std::function<void()>& onExit) {
  const std::string text = input ? input->text : std::string();
  // A missing input gives an empty text and returns here, so input is not null further down. Each
  // failed check leaves the dialog open with the text in place, and the player can correct it and
  // press again.
  if (text.empty() || !TextUtils::IsValidText(text)) return Oops(Localized("ERROR_LANG"));
  // size() counts bytes, which equals characters for English text.
  if (text.size() > SocialDialogs::kMaxReportLength)
    return Oops(FormatText(Localized("REPORT_TOO_LONG"), {std::to_string(SocialDialogs::kMaxReportLength)}));
  if (!platform::Connectivity::Get().IsConnected()) return Oops(Localized("NO_INTERNET"));
  // A second press while the dialog shrinks away sends nothing.
  if (auto* button = sendButton ? sendButton->GetComponent<engine::Button>() : nullptr) button->onClick.RemoveAllListeners();
  SaveReport(text);
  // Cleared without waiting for the result; if sending fails, the text comes back through
  // UnsentReport the next time the dialog opens.
  input->SetText("");
  onExit();
}

}  // namespace

// --- leaderboards

void SocialDialogs::OpenLeaderboard(const std::string& sortBy, int level) {
  DialogController* dialogs = DialogController::instance.get();
  SceneObject* dialog = dialogs ? dialogs->leaderboardDialog.get() : nullptr;
  // A dialog already active is left alone, so a second tap does not lay another black screen over
  // it.
  if (!dialog || dialog->ActiveSelf()) return;
  // The board's type is told by the letters "VIP" anywhere in sortBy. The same flag goes to the
  // save below, so the entry saved and the board shown agree.
  const bool vip = sortBy.find("VIP") != std::string::npos;
  if (vip && !IsVIP()) return NotVIPDialog();
  auto* board = dialog->GetComponent<LeaderboardDialog>();
  if (!board) {
    engine::LogError("leaderboard", "the leaderboard dialog has no LeaderboardDialog");
    return;
  }
  // Opened before the save is done, so the player sees the dialog at once and the rows follow
  // later.
  std::function<void()> onExit = OpenSceneDialog(*dialogs, dialog);
  // The player's own entry goes first, so that the board read after it shows the player.
  Ref<LeaderboardDialog> boardRef(board);
  // The task's result is ignored on purpose of order alone: a failed save still shows the board.
  // The dialog may be gone by then, hence the test of boardRef.
  PlayerAPI::SaveUserLeaderboardRemotly(vip).ContinueWith([boardRef, sortBy, level, onExit](const engine::Task<bool>&) {
    if (boardRef) boardRef->InitStore(true, sortBy, level, onExit);
  });
  EventController::SetCurrScreen("leaderboard_dialog");
}

void SocialDialogs::NotVIPDialog() { Oops(FormatText(Localized("NO_VIP"), {Localized("VIP")})); }

// --- invite

void SocialDialogs::OpenInviteDialog(const std::string& link) {
  DialogController* dialogs = DialogController::instance.get();
  SceneObject* dialog = dialogs ? dialogs->inviteDialog.get() : nullptr;
  if (!dialog || dialog->ActiveSelf() || link.empty()) return;
  // The text of ERROR_LINK can arrive in place of a link; it is shown as an error, and no invite
  // dialog opens.
  if (link == Localized("ERROR_LINK")) return Oops(link);
  std::function<void()> onExit = OpenSceneDialog(*dialogs, dialog);
  OnTap(dialog->Find("exit_butt"), onExit);
  TextUtils::SetText(dialog->Find("title_text"), Localized("INVITE_TITLE"));
  TextUtils::SetText(dialog->Find("desc_text"),
                     FormatText(Localized("INVITE_DESC"), {std::to_string(Prices::INVITE_REWARD_COINS)}));
  TextUtils::SetText(dialog->Find("link_text"), link, false);
  if (SceneObject* share = dialog->Find("share_button")) {
    SceneObjectExtension::FaceReadingDirection(share);
    TextUtils::SetText(share->Find("text"), Localized("INVITE_NOW"));
    // The link is captured by value, since the tap comes after this function has returned and its
    // reference may no longer hold.
    OnTap(share, [link] { platform::Share::Get().ShareText(link); });
  }
  if (SceneObject* copy = dialog->Find("copy_button")) {
    SceneObjectExtension::FaceReadingDirection(copy);
    TextUtils::SetText(copy->Find("text"), Localized("COPY"));
    OnTap(copy, [link] {
      platform::ClipboardService::Get().SetText(link);
      if (DialogController* d = DialogController::instance.get()) d->GeneralDialog("", Localized("LINK_COPIED"), false);
    });
  }
}

// --- report

void SocialDialogs::OpenReportDialog() {
  DialogController* dialogs = DialogController::instance.get();
  SceneObject* dialog = dialogs ? dialogs->reportDialog.get() : nullptr;
  if (!dialog || dialog->ActiveSelf()) return;
  MessagesAPI::GetMessages();
  std::function<void()> onExit = OpenSceneDialog(*dialogs, dialog);
  OnTap(dialog->Find("exit_butt"), onExit);
  TextUtils::SetText(dialog->Find("title_text"), Localized("REPORT_TITLE"));
  SceneObject* inputObject = dialog->Find("report_input");
  auto* input = inputObject ? inputObject->GetComponent<engine::InputField>() : nullptr;
  if (input) {
    // The field takes English, so it stays left-aligned; the hint reads in the edition's own
    // direction, or a Hebrew hint would open with its closing ellipsis.
    if (input->placeholder) TextUtils::SetText(input->placeholder->Object(), Localized("REPORT_PLACEHOLDER"));
    // The exchange takes the text and empties the store in one step, so a failed report is put
    // back once. With nothing unsent, the field is left as it is.
    if (!UnsentReport().empty()) input->SetText(std::exchange(UnsentReport(), std::string()));
  }
  if (SceneObject* send = dialog->Find("report_button"); send && send->GetComponent<engine::Button>()) {
    SceneObjectExtension::FaceReadingDirection(send);
    TextUtils::SetText(send->Find("text"), Localized("SEND"));
    // The input component is looked up again at the tap through its object's Ref, so no raw
    // pointer is kept between opening and sending.
    Ref<SceneObject> sendRef = send, inputRef = inputObject;
    OnTap(send, [sendRef, inputRef, onExit] {
      SendReport(inputRef ? inputRef->GetComponent<engine::InputField>() : nullptr, sendRef.get(), onExit);
    });
  }
  EventController::SetCurrScreen("report_dialog");
}

// --- rate

void SocialDialogs::OpenRateDialog() {
  DialogController* dialogs = DialogController::instance.get();
  // A player already marked as rated is not asked again, and without a user there is no mark to
  // read.
  if (!dialogs || !CommonData::dbUser || CommonData::dbUser->IsRatedStore()) return;
  SceneObject* black = dialogs->CreateBlackScreen(true);
  // SendRating closes whatever currDialog and currBlackScreen name, so this dialog sets both.
  dialogs->currBlackScreen = black;
  dialogs->PlayDialogSound(true);
  SceneObject* dialog = dialogs->CopyDialog(DialogController::Dialogs::RateDialog);
  if (!dialog) {
    // Without the dialog nothing on screen could close the black screen, so it is removed here.
    dialogs->DestroyDialog(nullptr, black, false);
    return;
  }
  dialogs->currDialog = dialog;
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized("RATE_TITLE"));
  TextUtils::SetText(dialog->Find("mid_title"), Localized("RATE_MID_TITLE"));
  TextUtils::SetText(dialog->Find("mid_desc"), Localized("RATE_MID_DESC"));
  SceneObject* send = dialog->Find("send_button");
  TextUtils::SetText(SceneObjectExtension::Find(send, "text"), Localized("SEND"));
  Ref<SceneObject> dialogRef = dialog, blackRef = black, sendRef = send;
  OnTap(dialog->Find("exit_butt"), [dialogRef, blackRef] {
    EventController::LogRatingClose();
    if (DialogController* d = DialogController::instance.get()) d->DestroyDialog(dialogRef.get(), blackRef.get());
  });
  // The first star stands where the player starts to read.
  SceneObjectExtension::FaceReadingDirection(dialog->Find("star_container"));
  for (SceneObject* star : SceneObjectExtension::Children(dialog->Find("star_container"))) {
    Ref<SceneObject> starRef = star;
    // A tap only marks the choice; the rating goes out with the send button, so the player can
    // still change to another star.
    OnTap(star, [starRef, sendRef, dialogRef, blackRef] {
      // The rate dialog is the one a send closes, whatever opened since.
      if (DialogController* d = DialogController::instance.get()) {
        d->currDialog = dialogRef;
        d->currBlackScreen = blackRef;
      }
      FillStar(starRef.get(), sendRef.get());
    });
  }
  // Activated only after the texts and listeners are in place.
  dialog->SetActive(true);
  dialogs->StartCoroutine(dialogs->DialogAnimIE(dialog, true, true));
}

void SocialDialogs::FillStar(SceneObject* star, SceneObject* sendButton) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs || !star || !star->Parent()) return;
  // The index counts from 0 among the container's children. Tapping the third star gives 2, so
  // children 0, 1 and 2 are filled and the rest emptied; a child that is not a star would shift
  // the count.
  const int starInd = star->SiblingIndex();
  for (SceneObject* sibling : star->Parent()->Children())
    SpriteUtils::SetImage(sibling, sibling->SiblingIndex() <= starInd ? dialogs->starFill : dialogs->starUnfill, true);
  if (!sendButton) return;
  sendButton->SetActive(true);
  // The rating listener is attached here and not when the dialog opens, because it needs the index
  // of the chosen star.
  OnTap(sendButton, [starInd] { SendRating(starInd); });
}

// starRate is the star's index from FillStar, one less than the number of stars: four stars arrive
// as 3.
void SocialDialogs::SendRating(int starRate) {
  // In debug mode the user is not marked as rated, so the dialog can be opened again for another
  // try.
  if (!platform::Settings::Current().Bool("debugMode") && CommonData::dbUser) {
    CommonData::dbUser->SetIsRatedStore(true);
    PlayerAPI::SaveUser();
  }
  EventController::LogRatingScore(starRate);
  DialogController* dialogs = DialogController::instance.get();
  // Indexes 0 to 2, one to three stars, lead to the report dialog; 3 and above, four stars or
  // more, lead to the store.
  if (starRate < 3) {
    // Must come before OpenReportDialog, which puts its own dialog into currDialog; afterwards
    // this call would close the report instead.
    if (dialogs) dialogs->DestroyDialog(dialogs->currDialog.get(), dialogs->currBlackScreen.get());
    OpenReportDialog();
  } else {
    SocialHooks::GoToStore();
  }
}

}  // namespace lex
