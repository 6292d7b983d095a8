// DialogController: opens and closes every dialog of the game on the dialog canvas. Each dimmed
// dialog gets a black screen behind it (the open ones are `blackList`, so IsDialogActive() is
// "some dimmed dialog is up"), the open and close sounds, and its open and close animation.
// Several dialogs may be open at once, stacked in the order they were opened.
//
// The general-purpose dialogs live here: the message dialog with up to two buttons (also the
// host character's speech), the success, loading and reward (promotion) dialogs and the
// floating letter popup, and the large picture. The subsystems build the dialogs of their own
// catalogue on the same mechanisms (the level-play dialogs live with the puzzle).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/step.h"
#include "engine/template.h"
#include "ui/game_behaviour.h"

namespace lex {

class DialogController : public engine::ComponentOf<DialogController, GameBehaviour>,
                         public SingleInstance<DialogController> {
 public:
  // The index into `dialogs`.
  enum class Dialogs {
    Dialog2 = 0,  // success dialog
    LoadingDialog = 1,
    GeneralDialog = 2,  // also the host character's dialog
    OptionsDialog = 3,
    LeaderboardDialog = 4,
    StoreDialog = 5,
    LevelDialog = 6,  // level start banner
    UpgradeItemDialog = 7,
    RateDialog = 8,
    BrainDialog = 9,
  };
  static constexpr int kDialogCount = 10;
  // A dialog and its black screen, as the loading dialog hands them back.
  using DialogAndBlack = std::pair<engine::Ref<engine::SceneObject>, engine::Ref<engine::SceneObject>>;

  std::string KindName() const override { return "DialogController"; }

  // --- scene values
  engine::Ref<engine::SceneObject> dialogCanvas;
  std::vector<engine::Template> dialogs;  // by Dialogs; copies are destroyed when they close
  engine::Template blackPrefab;
  // Dialogs of the scene, shown and hidden, never destroyed.
  engine::Ref<engine::SceneObject> storeDialog, leaderboardDialog, letterAppearDialog, reportDialog, inviteDialog,
      enlargedImageDialog, levelDialog, levelCompleteDialog;
  // Templates copied each time.
  engine::Template customDialog, upgradeTutorial, calendarDialog, enlargeImageTutorial, promotionDialog,
      welcomeDialog, optionsDialogRowPrefab, levelUserRowPrefab;
  engine::Template wordMeaningCard;  // the small card of a found word's meaning
  // Pictures other parts pass to the dialogs.
  engine::Sprite largeChestEffect, coinsEffects, videoEffects, spinEffects, warningSprite;
  std::vector<engine::Sprite> welcomeCountriesSprites;
  engine::Sprite blueButtSprite, yellowButtSprite, userImgDefault, starFill, starUnfill;

  // --- run-time state
  std::vector<engine::Ref<engine::SceneObject>> blackList;  // open black screens, oldest first
  engine::Ref<engine::SceneObject> currDialog, currBlackScreen;
  std::string lastUpgradeItem;
  std::vector<std::string> shownPromoNames;
  engine::Ref<engine::SceneObject> blackScreen;  // of the enlarged picture

 private:
  struct BackAction {
    engine::Ref<engine::SceneObject> dialog;
    std::function<void()> action;
  };
  std::vector<BackAction> backActions_;  // oldest first
  // Every copy CopyDialog made that may still be on the canvas: CloseAllDialogs closes these
  // whatever they were renamed to (a reward card takes its picture's name).
  std::vector<engine::Ref<engine::SceneObject>> copies_;

 public:

  void Awake() override;
  void RemapReferences(const engine::ObjectMap& map) override;

  // --- the framework
  // "Button", then the "Dialog" variation "dialog_appear" or "dialog_disappear".
  void PlayDialogSound(bool isOpen);
  // A black screen first under the canvas (behind every dialog), fading to 0.6, in `blackList`.
  engine::SceneObject* CreateBlackScreen(bool shouldRaycast = false);
  // Closes a dialog and/or its black screen; either may be missing. The black screen leaves
  // `blackList` at once and fades out before it goes.
  void DestroyDialog(engine::SceneObject* dialog, engine::SceneObject* blackScreen, bool playDestroySound = true,
                     bool toDestroy = true);
  // The animator's "toOpen" / "toClose"; a closed dialog goes 2 s later. Without an animator
  // the dialog is destroyed at once.
  engine::Step DialogAnimIE(engine::Ref<engine::SceneObject> dialog, bool toOpen, bool toDestroy = true);
  // A scene dialog scaled in, or shrunk away (closing its black screen when given).
  void SetActiveDialog(engine::SceneObject* dialog, bool active, engine::SceneObject* blackScreen = nullptr);
  // A fresh copy of a template of `dialogs` under the canvas, placed as the template has it;
  // nullptr and a log line when the scene lacks it.
  engine::SceneObject* CopyDialog(Dialogs which);
  engine::SceneObject* CopyDialog(const engine::Template& prefab);

  // --- the general-purpose dialogs
  // A title that is given but empty hides the ribbon; a missing one leaves the ribbon as the
  // template has it. Returns the action that closes the dialog.
  std::function<void()> GeneralDialog(std::optional<std::string> title, std::optional<std::string> desc,
                                      bool isError, std::function<void()> greenCallback = nullptr,
                                      std::function<void()> redCallback = nullptr,
                                      std::optional<std::string> greenText = std::nullopt,
                                      std::optional<std::string> redText = std::nullopt, bool showZorel = false,
                                      bool isZorelHappy = true, bool removeAllButtons = false,
                                      bool automaticCloseDialogOnConfirm = true);
  // The host character speaking `textInstead`, or the localized `textID`.
  void OpenZorelDialog(const std::string& textID, bool isHappy, std::function<void()> greenCallback = nullptr,
                       std::function<void()> redCallback = nullptr,
                       std::optional<std::string> textInstead = std::nullopt, bool playSound = true,
                       std::optional<std::string> greenText = std::nullopt,
                       std::optional<std::string> redText = std::nullopt);
  void SuccessDialog(std::optional<std::string> title, std::optional<std::string> desc,
                     std::function<void()> callback = nullptr);
  // The caller closes it with DestroyDialog(pair.first, pair.second, false, true).
  DialogAndBlack LoadingDialog();
  // Closes itself, without the close sound, once the task has finished in any way.
  template <class T>
  DialogAndBlack LoadingDialog(engine::Task<T> task) {
    return LoadingDialogUntil([task] { return task.IsCompleted(); });
  }
  DialogAndBlack LoadingDialogUntil(std::function<bool()> finished);
  // The reward card; nothing when a card of the same picture is already open. Returns the card.
  engine::SceneObject* PromotionDialog(std::optional<std::string> title, engine::Sprite promotionImg = nullptr,
                                       std::optional<std::string> desc = std::nullopt, float amountToAdd = 0,
                                       std::optional<std::string> colorHex = std::nullopt,
                                       std::optional<std::string> discountTxt = std::nullopt,
                                       std::optional<std::string> disclaimerTxt = std::nullopt,
                                       std::optional<std::string> buttonText = std::nullopt,
                                       std::function<void()> callback = nullptr,
                                       std::function<void()> exitCallback = nullptr);
  void ClosePromotionDialog(engine::SceneObject* dialog, engine::SceneObject* blackScreen);
  // The floating letters over the board (the scene's `letterAppearDialog`).
  void PopupLetterDialog(const std::string& title, const std::string& desc, bool isError, float TIME = 0.5f,
                         bool byMousePos = false);
  void ResetPopupLetter();

  // --- the back key
  // What the back key does while `dialog` is the newest open dialog: its own way out (cancel,
  // or its only button, or its close control). Dialogs register it as they open.
  void OnBackKey(engine::SceneObject* dialog, std::function<void()> action);
  // The back key: the newest open dialog takes it. True when a dialog took it (or one is open
  // that has no way out by the back key, such as the loading dialog), so nothing else may.
  bool HandleBackKey();

  // --- state
  bool IsDialogActive();
  bool IsDialogExists(const std::string& nameContains) const;
  std::string CurrDialogName() const;
  // At once, with no close animation: every dialog copied through CopyDialog (also one already
  // on its way out), every black screen, and every other child of the canvas whose name holds
  // "dialog" or "black". The scene dialogs stay.
  void CloseAllDialogs();

  // --- picture dialogs
  // The level picture, large, over a black screen that closes it when tapped (so does its
  // close button). A card comes with its text, which is then written out large instead.
  void EnlargedImageDialog(const engine::Sprite& sprite, const std::string& cardText = "");
  void CloseEnlargeImageDialog();
  // Opens a scene dialog (shown and hidden, never destroyed) over a black screen that catches
  // touches; answers the black screen.
  engine::SceneObject* OpenSceneDialog(engine::SceneObject* dialog);
};

}  // namespace lex
