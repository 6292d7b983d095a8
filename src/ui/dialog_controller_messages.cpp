// DialogController: the general-purpose dialogs (message, host character, success, loading,
// reward card).
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/task.h"
#include "engine/ui/layout_components.h"
#include "platform/sound_player.h"
#include "ui/color_utils.h"
#include "ui/dialog_controller.h"
#include "ui/resources_utils.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;

constexpr int kZorelRightMargin = 255;
constexpr int kPlainRightMargin = 60;
constexpr int kUntitledTopMargin = 80;

// A text that is given but fails IsValid counts as missing and falls back to the localized key.
std::string TextOr(const std::optional<std::string>& text, const std::string& fallbackKey) {
  return TextUtils::IsValid(text) ? *text : TextUtils::GetLocalText(fallbackKey);
}

// Puts a text on a child and shows it.
void ShowText(SceneObject* parent, const std::string& path, const std::string& text) {
  // A template without this child is accepted: the text is dropped and the rest of the dialog
  // still builds.
  SceneObject* child = SceneObjectExtension::Find(parent, path);
  if (!child) return;
  TextUtils::SetText(child, text);
  child->SetActive(true);
}

}  // namespace

// Builds the message dialog in a fixed order: black screen, copy, texts, picture, buttons, back
// key, and only then the opening animation, so nothing appears half filled. The green and red
// buttons, the back key and the returned action all close through the same `close`.
std::function<void()> DialogController::GeneralDialog(std::optional<std::string> title,
                                                      std::optional<std::string> desc, bool /*isError*/,
                                                      std::function<void()> greenCallback,
                                                      std::function<void()> redCallback,
                                                      std::optional<std::string> greenText,
                                                      std::optional<std::string> redText, bool showZorel,
                                                      bool isZorelHappy, bool removeAllButtons,
                                                      bool automaticCloseDialogOnConfirm) {
  SceneObject* black = CreateBlackScreen(true);
  PlayDialogSound(true);
  SceneObject* dialog = CopyDialog(Dialogs::GeneralDialog);
  if (!dialog) {
    // The black screen is already up when the copy fails, so it is taken down again, without the
    // close sound; left alone it would keep dimming the game and catching touches.
    DestroyDialog(nullptr, black, false);
    // An action that does nothing rather than an empty function, so callers can call the result
    // without testing it.
    return [] {};
  }
  currDialog = dialog;

  if (title) {
    if (title->empty()) SceneObjectExtension::SetActive(dialog->Find("ribbon"), false);
    else TextUtils::SetText(dialog->Find("ribbon/title_text"), *title);
  }
  if (desc) TextUtils::SetText(dialog->Find("desc_text"), *desc);

  // Shown or hidden explicitly, so the outcome doesn't depend on how the template was saved. The
  // picture is loaded only when it will be seen.
  if (SceneObject* zorel = dialog->Find("zorel_img")) {
    zorel->SetActive(showZorel);
    if (showZorel)
      SpriteUtils::SetImage(zorel, ResourcesUtils::GetImage(ResourcesUtils::ImageType::UI,
                                                            isZorelHappy ? "zorel_happy" : "zorel_angry", "Items"),
                            true);
  }
  // The right padding is 255 with the picture and 60 without, which keeps the text column 195
  // narrower beside it. The top padding changes only when the title fails IsValid; otherwise the
  // template's value stays.
  if (auto* layout = dialog->GetComponent<engine::VerticalLayoutGroup>()) {
    layout->padding.right = showZorel ? kZorelRightMargin : kPlainRightMargin;
    if (!TextUtils::IsValid(title)) layout->padding.top = kUntitledTopMargin;
  }

  Ref<DialogController> self = this;
  // References, not raw pointers: the returned action may be called long after a scene change, and
  // DestroyDialog accepts the null pointers that come out of references gone empty.
  Ref<SceneObject> dialogRef = dialog, blackRef = black;
  auto close = [self, dialogRef, blackRef] {
    if (self) self->DestroyDialog(dialogRef.get(), blackRef.get());
  };
  // Wraps a button's action: the callback runs first, then the dialog closes. With
  // automaticCloseDialogOnConfirm false the dialog stays after a tap, and the caller closes it
  // with the action GeneralDialog returned.
  auto tapAction = [close, automaticCloseDialogOnConfirm](std::function<void()> callback) {
    return [close, automaticCloseDialogOnConfirm, callback] {
      if (callback) callback();
      if (automaticCloseDialogOnConfirm) close();
    };
  };

  // Without buttons the green one is only hidden; its text and listener are still set.
  if (SceneObject* green = dialog->Find("buttons/green_button")) {
    green->SetActive(!removeAllButtons);
    TextUtils::SetText(green->Find("text"), TextOr(greenText, "CONTINUE"));
    SceneObjectExtension::AddButtonListener(green, tapAction(greenCallback), true);
  }
  if (SceneObject* red = dialog->Find("buttons/red_button")) {
    // "No buttons" holds for the red one too, even when the caller gave it an action.
    red->SetActive(redCallback != nullptr && !removeAllButtons);
    // Without a red action the button was hidden just above, so its text and listener are left
    // alone.
    if (redCallback) {
      TextUtils::SetText(red->Find("text"), TextOr(redText, "CANCEL"));
      SceneObjectExtension::AddButtonListener(red, tapAction(redCallback), true);
    }
  }

  // The back key on a question (two buttons, or none) closes it and answers nothing; on a
  // message with its one button it goes on as that button does.
  OnBackKey(dialog, redCallback || removeAllButtons ? std::function<void()>(close) : tapAction(greenCallback));
  dialog->SetActive(true);
  StartCoroutine(DialogAnimIE(dialog, true, true));
  // With removeAllButtons this action and the back key are the ways to close the dialog.
  return close;
}

void DialogController::OpenZorelDialog(const std::string& textID, bool isHappy, std::function<void()> greenCallback,
                                       std::function<void()> redCallback, std::optional<std::string> textInstead,
                                       bool playSound, std::optional<std::string> greenText,
                                       std::optional<std::string> redText) {
  // textInstead wins whenever it is given, even when empty; textID is looked up only without it.
  std::string text = textInstead ? *textInstead : TextUtils::GetLocalText(textID);
  // The empty title hides the ribbon, while a missing one would leave the template's. The returned
  // close action is dropped, so the dialog relies on its buttons closing it automatically, or on
  // the back key.
  GeneralDialog("", text, false, std::move(greenCallback), std::move(redCallback), std::move(greenText),
                std::move(redText), true, isHappy, false, true);
  if (playSound) platform::Sound::Get().Play(isHappy ? "ZorelLaugh" : "ZorelAngry", "", 1);
}

// Unlike GeneralDialog, the black screen isn't told to catch touches, and the green button and the
// back key share one action, so leaving by either runs the callback.
void DialogController::SuccessDialog(std::optional<std::string> title, std::optional<std::string> desc,
                                     std::function<void()> callback) {
  SceneObject* black = CreateBlackScreen(false);
  PlayDialogSound(true);
  SceneObject* dialog = CopyDialog(Dialogs::Dialog2);
  if (!dialog) {
    DestroyDialog(nullptr, black, false);
    return;
  }
  currDialog = dialog;
  if (title) TextUtils::SetText(dialog->Find("bond/title_text"), *title);
  if (desc) TextUtils::SetText(dialog->Find("desc_container/desc_text"), *desc);
  if (SceneObject* green = dialog->Find("green_button")) {
    TextUtils::SetText(green->Find("text"), TextUtils::GetLocalText("CONTINUE"));
    Ref<DialogController> self = this;
    Ref<SceneObject> dialogRef = dialog, blackRef = black;
    // The callback runs before the close. If it opens another dimmed dialog, that one's screen
    // joins blackList before this one's leaves, so IsDialogActive() stays true throughout. The
    // controller is tested after the callback, which may have destroyed it.
    auto proceed = [self, dialogRef, blackRef, callback] {
      if (callback) callback();
      if (self) self->DestroyDialog(dialogRef.get(), blackRef.get());
    };
    SceneObjectExtension::AddButtonListener(green, proceed, true);
    OnBackKey(dialog, proceed);
  }
  dialog->SetActive(true);
  StartCoroutine(DialogAnimIE(dialog, true, true));
}

// With no condition, no waiting coroutine is started, and closing is left to the caller.
DialogController::DialogAndBlack DialogController::LoadingDialog() { return LoadingDialogUntil(nullptr); }

DialogController::DialogAndBlack DialogController::LoadingDialogUntil(std::function<bool()> finished) {
  SceneObject* black = CreateBlackScreen(false);
  SceneObject* dialog = CopyDialog(Dialogs::LoadingDialog);
  if (!dialog) {
    DestroyDialog(nullptr, black, false);
    return {nullptr, nullptr};
  }
  if (finished) {
    // The lambda captures nothing and takes its values as parameters on purpose: a coroutine
    // copies its parameters into its own frame, whereas captures live in the temporary lambda
    // object and would be gone by the time the wait resumes.
    StartCoroutine([](Ref<DialogController> self, Ref<SceneObject> dialogRef, Ref<SceneObject> blackRef,
                      std::function<bool()> done) -> engine::Step {
      co_await engine::WaitUntil(done);
      if (self) self->DestroyDialog(dialogRef.get(), blackRef.get(), false, true);
    }(this, dialog, black, std::move(finished)));
  }
  // An empty lambda is still a registered action, so HandleBackKey runs it, reports the key as
  // taken and doesn't pass that press to a dialog below.
  OnBackKey(dialog, [] {});  // waiting has no way out
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true);
  return {dialog, black};
}

SceneObject* DialogController::PromotionDialog(std::optional<std::string> title, engine::Sprite promotionImg,
                                               std::optional<std::string> desc, float amountToAdd,
                                               std::optional<std::string> colorHex,
                                               std::optional<std::string> discountTxt,
                                               std::optional<std::string> disclaimerTxt,
                                               std::optional<std::string> buttonText, std::function<void()> callback,
                                               std::function<void()> exitCallback) {
  std::string pictureName = engine::SpriteName(promotionImg);
  // Works because the card is renamed to its picture further down. A closing card keeps that name
  // until it is destroyed, so the same picture is refused during the close animation too. Cards
  // without a picture are not checked. The test comes before the black screen, so a refusal leaves
  // nothing to undo.
  if (promotionImg && dialogCanvas && dialogCanvas->Find(pictureName)) return nullptr;  // one card per picture

  SceneObject* black = CreateBlackScreen(false);
  SceneObject* card = CopyDialog(promotionDialog);
  if (!card) {
    DestroyDialog(nullptr, black, false);
    return nullptr;
  }
  UIAnimationUtility::ScaleAppear(card, 1.2f, 0.3f, true);

  Ref<DialogController> self = this;
  Ref<SceneObject> cardRef = card, blackRef = black;
  // Makes the action for both ways out of the card: run the given callback, if there is one, then
  // close the card and its screen.
  auto closeAfter = [self, cardRef, blackRef](std::function<void()> action) {
    return [self, cardRef, blackRef, action] {
      if (action) action();
      if (self) self->DestroyDialog(cardRef.get(), blackRef.get());
    };
  };
  // The close control and the back key share this action, so the back key counts as declining and
  // runs exitCallback, never the buy callback.
  auto exit = closeAfter(std::move(exitCallback));
  SceneObjectExtension::AddButtonListener(card->Find("exit_butt"), exit, true);
  OnBackKey(card, exit);

  SceneObject* picture = card->Find("promo_img");
  SceneObject* valueText = card->Find("promo_img/value_text");
  if (promotionImg) {
    // Hidden first and shown again below only for a non-zero amount, so this block has to stay
    // ahead of that step.
    SceneObjectExtension::SetActive(valueText, false);
    SpriteUtils::SetImage(picture, promotionImg, true);
    SceneObjectExtension::SetActive(picture, true);
    // This name is what the check at the top finds; without the rename the same picture could open
    // twice.
    card->SetName(pictureName);
    if (pictureName == "coins_w_effect") platform::Sound::Get().Play("LevelUp", "", 1);
  }
  if (title) ShowText(card, "title_text", *title);
  if (desc) ShowText(card, "desc_text", *desc);
  // Zero means no amount to show. The text is "+" and the shortest decimal form of the number. A
  // malformed colorHex doesn't stop it: ColorUtils falls back to its default colour.
  if (amountToAdd != 0 && valueText) {
    if (colorHex) ColorUtils::SetColor(valueText, *colorHex, false);
    ShowText(card, "promo_img/value_text", "+" + TextUtils::ShortestDecimal(amountToAdd));
  }
  if (disclaimerTxt) ShowText(card, "promo_bottom_text", *disclaimerTxt);

  SceneObjectExtension::SetActive(card->Find("button_container"), true);
  if (SceneObject* buy = card->Find("button_container/buy_button")) {
    // There is no default label here: without buttonText the button is shown with an empty one.
    TextUtils::SetText(buy->Find("text"), buttonText.value_or(""));
    buy->SetActive(true);
    SceneObjectExtension::AddButtonListener(buy, closeAfter(std::move(callback)), true);
  }
  if (SceneObject* underline = card->Find("button_container/promo_underline_text")) {
    // Set both ways, so a line left visible in the template disappears when there is no discount.
    underline->SetActive(discountTxt.has_value());
    if (discountTxt) TextUtils::SetText(underline, *discountTxt);
  }
  card->SetActive(true);
  return card;
}

// Closes with sound and animation but runs neither of the card's callbacks, which belong to its
// buttons and the back key.
void DialogController::ClosePromotionDialog(SceneObject* dialog, SceneObject* blackScreen) {
  DestroyDialog(dialog, blackScreen, true, true);
}

}  // namespace lex
