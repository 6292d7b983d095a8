/*
 * Runs a dialog's life on the canvas: copy or show it, dim what lies behind, animate it, route the
 * back key and close it. Opening pairs a dialog with a screen from CreateBlackScreen; closing goes
 * through DestroyDialog, which handles the two separately, so either may be null. Three lists
 * carry the state: blackList tells whether something dimmed is up, copies_ lets CloseAllDialogs
 * find renamed copies, and backActions_ orders who takes the back key. Their references turn empty
 * when an object is destroyed, so they are pruned or tested on use.
 */
#include "ui/dialog_controller.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "engine/world/animator.h"
#include "platform/sound_player.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace {
constexpr float kBlackScreenAlpha = 0.6f;
constexpr float kBlackScreenFade = 0.3f;
// Has to last at least as long as the "toClose" animation, or the dialog vanishes in the middle of
// it.
constexpr double kCloseAnimationSeconds = 2.0;
}  // namespace

void DialogController::Awake() { RegisterInstance(this); }

void DialogController::RemapReferences(const engine::ObjectMap& map) {
  // Every object reference among the scene values is listed here; a new one must be added, or it
  // keeps pointing at the object from before the remapping.
  for (auto* ref : {&dialogCanvas, &storeDialog, &leaderboardDialog, &letterAppearDialog, &reportDialog, &inviteDialog,
                    &enlargedImageDialog, &levelDialog, &levelCompleteDialog})
    *ref = Remapped(*ref, map);
}

void DialogController::PlayDialogSound(bool isOpen) {
  platform::SoundPlayer& sound = platform::Sound::Get();
  sound.Play("Button", "", 1);
  sound.Play("Dialog", isOpen ? "dialog_appear" : "dialog_disappear", 1);
}

// Callers may pass a nullptr result straight on to DestroyDialog, which then skips the screen.
engine::SceneObject* DialogController::CreateBlackScreen(bool shouldRaycast) {
  if (!dialogCanvas || !blackPrefab) {
    engine::LogError("dialogs", "the black screen needs the dialog canvas and its template");
    return nullptr;
  }
  engine::SceneObject* black = engine::Instantiate(blackPrefab, dialogCanvas.get());
  if (!black) return nullptr;
  if (auto* image = black->GetComponent<engine::Image>(); image && shouldRaycast) image->raycastTarget = true;
  UIAnimationUtility::Fade(black, true, kBlackScreenAlpha, kBlackScreenFade, false);
  black->SetAsFirstSibling();
  blackList.emplace_back(black);
  return black;
}

void DialogController::DestroyDialog(engine::SceneObject* dialog, engine::SceneObject* blackScreen,
                                     bool playDestroySound, bool toDestroy) {
  if (playDestroySound) PlayDialogSound(false);
  if (dialog) StartCoroutine(DialogAnimIE(dialog, false, toDestroy));
  if (blackScreen) {
    // Taken out before the fade, so IsDialogActive() stops counting this screen while it is still
    // visible for 0.3 s. Empty references are swept out in the same pass.
    std::erase_if(blackList, [blackScreen](const auto& ref) { return !ref || ref.get() == blackScreen; });
    UIAnimationUtility::Fade(blackScreen, false, -1, kBlackScreenFade, false, true);
  }
}

// The dialog comes as a Ref because the coroutine outlives the call: a scene change or
// CloseAllDialogs may destroy the dialog during the 2 s wait, which is why it is tested again
// before Destroy.
engine::Step DialogController::DialogAnimIE(engine::Ref<engine::SceneObject> dialog, bool toOpen, bool toDestroy) {
  if (!dialog) co_return;
  auto* animator = dialog->GetComponent<engine::Animator>();
  if (!animator) {
    Debugy("Animator compnent is null, destroying");
    if (toDestroy) engine::Destroy(dialog.get());
    co_return;
  }
  animator->SetTrigger(toOpen ? "toOpen" : "toClose");
  if (toOpen) co_return;
  co_await engine::WaitSeconds(kCloseAnimationSeconds);
  if (dialog && toDestroy) engine::Destroy(dialog.get());
}

void DialogController::SetActiveDialog(engine::SceneObject* dialog, bool active, engine::SceneObject* blackScreen) {
  if (!dialog) return;
  if (active) {
    UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f);
    return;
  }
  UIAnimationUtility::ShrinkAndDisappear(dialog, 0.3f);
  // A null dialog makes DestroyDialog handle the screen alone, since the shrink above already
  // takes care of the dialog. The close sound comes from that call, so closing without a black
  // screen is silent.
  if (blackScreen) DestroyDialog(nullptr, blackScreen, true, false);
}

engine::SceneObject* DialogController::CopyDialog(Dialogs which) {
  size_t index = static_cast<size_t>(which);
  // The list is filled by the scene and may be shorter than the enum: with 6 templates,
  // LevelDialog (6) ends here instead of reading past the end.
  if (index >= dialogs.size() || !dialogs[index]) {
    engine::LogError("dialogs", "the scene gives no dialog template at index " + std::to_string(index) +
                                    " (the list holds " + std::to_string(dialogs.size()) + ")");
    return nullptr;
  }
  return CopyDialog(dialogs[index]);
}

engine::SceneObject* DialogController::CopyDialog(const engine::Template& prefab) {
  if (!dialogCanvas || !prefab) {
    engine::LogError("dialogs", "a dialog needs the dialog canvas and its template");
    return nullptr;
  }
  engine::SceneObject* copy = engine::Instantiate(prefab, dialogCanvas.get());
  // Copies that closed since the last call are dropped here, so the list doesn't grow with every
  // dialog opened.
  std::erase_if(copies_, [](const auto& ref) { return !ref; });
  if (copy) copies_.emplace_back(copy);
  return copy;
}

void DialogController::PopupLetterDialog(const std::string& title, const std::string& desc, bool isError, float TIME,
                                         bool byMousePos) {
  engine::SceneObject* popup = letterAppearDialog.get();
  if (!popup) return;
  popup->SetActive(true);
  engine::SceneObject* titleObj = popup->Find("title");
  TextUtils::SetText(titleObj, title);
  UIAnimationUtility::ColorPopupTitle(titleObj, isError);
  TextUtils::SetText(popup->Find("text"), desc);
  if (isError || byMousePos) UIAnimationUtility::PlaceAtPointer(popup);
  UIAnimationUtility::KeepInPopupArea(popup, false);
  // Read only after both placement steps, since they may move the popup; the rise then starts from
  // the final spot. MoveY takes an absolute height, so a popup at y 300 ends at 300 + POPUP_FLOAT.
  float targetY = popup->Position().y;
  auto sequence = engine::Tweens::Sequence();
  sequence.SetTarget(popup);
  sequence.Append(engine::Tweens::Scale(popup, 1, TIME)).Join(engine::Tweens::MoveY(popup, targetY + UIAnimationUtility::POPUP_FLOAT, TIME));
}

void DialogController::ResetPopupLetter() {
  engine::SceneObject* popup = letterAppearDialog.get();
  if (!popup) return;
  // The tweens stop before the scale is zeroed, otherwise a running one would write its own scale
  // over it.
  engine::Tweens::KillAll(popup);
  TextUtils::SetText(popup->Find("title"), "");
  TextUtils::SetText(popup->Find("text"), "");
  // Zero width and height are also the start of the next PopupLetterDialog, which scales from the
  // current size up to 1.
  popup->SetLocalScale({0, 0, 1});
  popup->SetActive(false);
}

void DialogController::OnBackKey(engine::SceneObject* dialog, std::function<void()> action) {
  if (!dialog) return;
  // A scene dialog opens again and again: only its latest opening counts.
  std::erase_if(backActions_, [dialog](const BackAction& entry) { return entry.dialog.get() == dialog; });
  backActions_.push_back({dialog, std::move(action)});
}

bool DialogController::HandleBackKey() {
  // A dialog that went (destroyed, hidden, on its way out) no longer takes the key.
  std::erase_if(backActions_, [](const BackAction& entry) {
    return !entry.dialog || entry.dialog->IsDestroyPending() || !entry.dialog->ActiveInHierarchy();
  });
  // With no action registered, an open black screen still takes the key, so it doesn't reach
  // whatever lies behind the dialog.
  if (backActions_.empty()) return IsDialogActive();
  // Moved out and removed before it runs, because the action may open another dialog, and
  // OnBackKey would then change this list during the call.
  BackAction top = std::move(backActions_.back());
  backActions_.pop_back();  // taken once: a second press goes to the dialog below
  if (top.action) top.action();
  return true;
}

bool DialogController::IsDialogActive() {
  std::erase_if(blackList, [](const auto& ref) { return !ref; });  // a screen destroyed by a scene change
  return !blackList.empty();
}

// A case-sensitive search for part of a name among the canvas's direct children: "dialog" matches
// "my_dialog_2" but not "Dialog".
bool DialogController::IsDialogExists(const std::string& nameContains) const {
  if (!dialogCanvas) return false;
  for (engine::SceneObject* child : dialogCanvas->Children())
    if (child->Name().find(nameContains) != std::string::npos) return true;
  return false;
}

std::string DialogController::CurrDialogName() const { return currDialog ? currDialog->Name() : std::string(); }

// backActions_ needs no clearing here: HandleBackKey drops entries whose dialog is gone or waiting
// for destruction.
void DialogController::CloseAllDialogs() {
  for (auto* opened : {&copies_, &blackList}) {
    for (const auto& ref : *opened)
      if (ref) engine::Destroy(ref.get());
    opened->clear();
  }
  if (!dialogCanvas) return;
  // Dialogs built straight on the canvas are known by name. Destruction waits for the end of
  // the frame, so walking by index sees every child.
  for (int i = 0; i < dialogCanvas->ChildCount(); ++i) {
    engine::SceneObject* child = dialogCanvas->Child(i);
    const std::string& name = child->Name();
    if (name.find("dialog") != std::string::npos || name.find("black") != std::string::npos) engine::Destroy(child);
  }
}

// A scene dialog opens over a black screen that catches touches: nothing when it is open already.
engine::SceneObject* DialogController::OpenSceneDialog(engine::SceneObject* dialog) {
  // Here nullptr means nothing was opened, but the dialog also opens with a nullptr result when
  // the black screen could not be made.
  if (!dialog || dialog->ActiveSelf()) return nullptr;
  engine::SceneObject* black = CreateBlackScreen(true);
  PlayDialogSound(true);
  currDialog = dialog;
  engine::Tweens::KillAll(dialog);
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true);
  // Nothing here remembers which screen belongs to the dialog, so the caller keeps it and hands it
  // to SetActiveDialog when closing.
  return black;
}

// --- the enlarged picture

void DialogController::EnlargedImageDialog(const engine::Sprite& sprite, const std::string& cardText) {
  engine::SceneObject* dialog = enlargedImageDialog.get();
  if (!dialog || dialog->ActiveSelf()) return;
  PlayDialogSound(true);
  blackScreen = CreateBlackScreen(true);
  // The tap and back actions can outlive the controller, so they hold a Ref and do nothing once it
  // is gone.
  engine::Ref<DialogController> self(this);
  auto close = [self] {
    if (self) self->CloseEnlargeImageDialog();
  };
  SceneObjectExtension::SetTapAction(blackScreen.get(), close);
  SceneObjectExtension::SetTapAction(dialog->Find("close_butt"), close);
  OnBackKey(dialog, close);
  // The dialog takes the picture's shape across nearly the whole width; a card's text is
  // written out larger than on the board.
  const bool text = !cardText.empty();
  const float width = 1020;
  // The picture keeps its proportions, plus 80 of height, within 520 to 1400. An 800x600 picture
  // gives 1020 * 600 / 800 + 80 = 845; a 400x800 one gives 2120, cut to 1400. Without a sprite, or
  // with one of zero width, the dialog stays square, which also avoids dividing by zero.
  float height = width;
  if (text) height = 760;
  else if (sprite && sprite->pixelSize.x > 0) height = std::clamp(width * sprite->pixelSize.y / sprite->pixelSize.x + 80, 520.0f, 1400.0f);
  dialog->SetSize({width, height});
  SpriteUtils::SetImage(dialog->Find("enlarged_image"), sprite, true);
  SceneObjectExtension::SetActive(dialog->Find("enlarged_image"), !text);
  SceneObjectExtension::SetActive(dialog->Find("enlarged_text"), text);
  if (text) TextUtils::SetText(dialog->Find("enlarged_text"), cardText);
  SetActiveDialog(dialog, true);
}

void DialogController::CloseEnlargeImageDialog() {
  // SetActiveDialog shrinks the dialog and passes the screen to DestroyDialog, so the close sound
  // and the removal from blackList happen there.
  if (blackScreen && enlargedImageDialog) SetActiveDialog(enlargedImageDialog.get(), false, blackScreen.get());
}

}  // namespace lex
