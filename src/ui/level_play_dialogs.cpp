// The dialogs of playing a level: the level dialog with its best times, the start banner, the
// level complete dialog, the enlarged picture and its hint, and the brain points of a won level.
#include <algorithm>
#include <cmath>
#include <random>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/sound_player.h"
#include "player/prices.h"
#include "puzzle/board_pending.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "ui/text_format.h"
#include "ui/dialog_controller.h"
#include "ui/sprite_utils.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace {

using engine::SceneObject;
namespace pending = board_pending;

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

// Accepts null, so the result of Find can be passed straight in when the scene lacks that child.
void Show(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Runs `action` on a tap, instead of what the button did before.
void OnTap(SceneObject* object, std::function<void()> action) {
  if (!object) return;
  auto* button = object->GetComponent<engine::Button>();
  // Adding the component on demand lets plain objects, such as a black screen or a picture, take
  // taps.
  if (!button) button = object->AddComponent<engine::Button>();
  button->onClick.ReplaceListeners(std::move(action));
}

// Seconds with at most two decimals, then the unit.
std::string Seconds(float seconds, const std::string& unitKey) {
  return TextUtils::ShortestDecimal(TextUtils::RoundTo(seconds, 2)) + " " + Localized(unitKey);
}

}  // namespace

// --- the level dialog

void DialogController::OpenLevelDialog(int level, std::function<void()> callback) {
  SceneObject* dialog = levelDialog.get();
  // The dialog object is reused between openings. A call while it is active is ignored, and its
  // callback never runs.
  if (!dialog || dialog->ActiveSelf()) return;
  SceneObject* black = CreateBlackScreen(true);
  PlayDialogSound(true);
  currDialog = dialog;
  // Tweens left on the reused object are stopped first, so they cannot pull against the appear
  // animation.
  engine::Tweens::KillAll(dialog);
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true);
  // The closures below outlive this call, so they hold references that can be tested after the
  // objects are destroyed.
  engine::Ref<SceneObject> dialogRef(dialog), blackRef(black);
  engine::Ref<DialogController> self(this);
  // The dialog itself is shrunk here, so DestroyDialog gets null in its place and is handed just
  // the black screen.
  auto close = [self, dialogRef, blackRef] {
    if (!self) return;
    UIAnimationUtility::ShrinkAndDestory(dialogRef.get(), 0.3f, nullptr, false);
    self->DestroyDialog(nullptr, blackRef.get(), true, false);
  };

  // Levels count from 1 here but from 0 in the lookup: level 5 asks for index 4. Without a record
  // both badges stay hidden.
  LevelPtr record = LevelController::instance ? LevelController::instance->GetLevelSO(level - 1, false) : nullptr;
  SceneObject* timeLimited = dialog->Find("time_limited");
  Show(timeLimited, record && record->timeLimit > 0);
  TextUtils::SetText(timeLimited, Localized("TIME_LIMITED"));
  SceneObject* gold = dialog->Find("gold_level");
  Show(gold, record && record->isGoldLevel);
  TextUtils::SetText(gold, Localized("GOLD_LEVEL"));
  std::string kind = BoardUI::GetLevelTypeText(record.get());
  // An empty type clears the text instead of being looked up as a key.
  TextUtils::SetText(dialog->Find("level_type"), kind.empty() ? "" : Localized(kind));
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized("LEVEL_TITLE") + " " + std::to_string(level));
  // Entering runs the callback and then closes; the exit button closes without the callback.
  OnTap(dialog->Find("enter_button"), [callback, close] {
    if (callback) callback();
    close();
  });
  OnTap(dialog->Find("exit_butt"), close);

  engine::Ref<SceneObject> topUsers = dialog->Find("top_users");
  // The ranking stays hidden until its answer arrives, so rows from an earlier opening are not
  // shown for this level.
  Show(topUsers.get(), false);
  Show(dialog->Find("leaderboard_button"), false);
  pending::GetLevelLeaderboard(level, 3).ContinueWith([self, dialogRef, topUsers, level](const auto& answer) {
    // The answer can come after the controller or the dialog has been destroyed.
    if (!self || !dialogRef) return;
    std::optional<std::vector<LevelTopUser>> entries = answer.Result();
    // A missing answer becomes an empty list, for which SetLevelTopUsers returns at once and
    // leaves the ranking hidden.
    self->StartCoroutine(self->SetLevelTopUsers(dialogRef, topUsers, entries.value_or(std::vector<LevelTopUser>{}), level));
  });
}

// The arguments are taken by value because the coroutine runs on after its caller has returned.
engine::Step DialogController::SetLevelTopUsers(engine::Ref<SceneObject> createdDialog, engine::Ref<SceneObject> topUsers,
                                                std::vector<LevelTopUser> topUsersList, int level) {
  if (!createdDialog || !topUsers || topUsersList.empty()) co_return;
  // In this mode a button that opens the full ranking replaces the rows, so the rows are removed
  // and none are filled.
  if (Prices::SHOW_LEVEL_LEADERBOARD_BUTTON) {
    for (SceneObject* row : topUsers->Children()) engine::Destroy(row);
    SceneObject* button = createdDialog->Find("leaderboard_button");
    Show(button, true);
    engine::Ref<DialogController> self(this);
    OnTap(button, [self, level] {
      if (self) self->OpenLevelLeaderboard(level);
    });
    co_return;
  }
  const int wanted = static_cast<int>(topUsersList.size());
  const int rows = topUsers->ChildCount();
  // Fits the number of rows to the entries: 5 rows for 3 entries drop children 0 and 1, and 1 row
  // for 3 entries gains two copies. The indices count on a destroyed row staying in the child list
  // for now, which is also why a wait follows.
  for (int i = 0; i < rows - wanted; ++i) engine::Destroy(topUsers->Child(i));
  for (int i = rows; i < wanted; ++i) engine::Instantiate(levelUserRowPrefab, topUsers.get());
  // The condition captures by reference: GCC 12 destroys a lambda written inside a co_await
  // expression twice, so it must own nothing.
  co_await engine::WaitUntil([&topUsers, wanted] { return !topUsers || topUsers->ChildCount() == wanted; });
  // The wait also ends when the container is destroyed, so it must be tested again before the rows
  // are touched.
  if (!topUsers) co_return;
  for (int i = 0; i < wanted; ++i) {
    const LevelTopUser& entry = topUsersList[i];
    SceneObject* row = topUsers->Child(i);
    SceneObject* picture = row->Find("profile_img_container/profile_img");
    // The default picture is set explicitly, because a reused row may still show another player's
    // photo.
    if (entry.photoURL.empty()) SpriteUtils::SetImage(picture, userImgDefault, true);
    else SpriteUtils::SetImageFromURL(this, picture, entry.photoURL, true);
    TextUtils::SetText(row->Find("user_details/username"), entry.username);
    TextUtils::SetText(row->Find("user_details/seconds"), Seconds(entry.completeTime, "SECONDS_SHORT"));
  }
  // Shown only once all rows are filled.
  Show(topUsers.get(), true);
}

void DialogController::OpenLevelLeaderboard(int level) {
  // A level of -1 stands for the player's current level.
  pending::OpenLevelLeaderboard(level == -1 ? LevelController::GetLevel() : level);
}

// --- the start banner and the level complete dialog

engine::Step DialogController::LevelDialogIE(std::string levelTitle, std::string levelType, engine::Color levelTypeColor,
                                             std::string words) {
  // The banner is a fresh copy that this coroutine owns and destroys. It stays for six seconds,
  // with the sound after the first.
  engine::Ref<SceneObject> banner = CopyDialog(Dialogs::LevelDialog);
  if (!banner) co_return;
  TextUtils::SetText(banner->Find("level_title_text"), levelTitle);
  SceneObject* kind = banner->Find("game_type_text");
  TextUtils::SetText(kind, levelType);
  // Alpha is forced to 1, so the type stays visible whatever alpha the given colour carries.
  if (auto* text = kind ? kind->GetComponent<engine::Text>() : nullptr) text->color = levelTypeColor.WithAlpha(1);
  TextUtils::SetText(banner->Find("words_text"), words);
  banner->SetActive(true);
  co_await engine::WaitSeconds(1);
  platform::Sound::Get().Play("LevelStart", "", 0.5f);
  co_await engine::WaitSeconds(5);
  // The banner may already have been destroyed during the waits.
  if (banner) engine::Destroy(banner.get());
}

void DialogController::LevelCompleteDialog(float timeCompleted, float coinsEarned, std::function<void()> callback) {
  SceneObject* dialog = levelCompleteDialog.get();
  // As with the level dialog, a call while it is open does nothing and drops the callback.
  if (!dialog || dialog->ActiveSelf()) return;
  SceneObject* black = CreateBlackScreen(true);
  PlayDialogSound(true);
  currDialog = dialog;
  engine::Tweens::KillAll(dialog);
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true);
  // Switched on at each opening because the tap on the enter button switches it off on the same
  // reused object.
  Show(dialog->Find("fireworks_vfx"), true);
  TextUtils::SetText(dialog->Find("level_complete"), Localized("LEVEL_COMPLETE_TEXT"));
  TextUtils::SetText(dialog->Find("time_container/time_text"), Seconds(timeCompleted, "SECONDS"));
  TextUtils::SetText(dialog->Find("coin_container/coin_text"), TextUtils::ShortestDecimal(coinsEarned));
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized("FANTASTIC"));
  engine::Ref<SceneObject> dialogRef(dialog), blackRef(black);
  engine::Ref<DialogController> self(this);
  OnTap(dialog->Find("enter_button"), [self, dialogRef, blackRef, callback] {
    // The callback runs first and may destroy the controller or the dialog, so both are checked
    // after it rather than before.
    if (callback) callback();
    if (!self || !dialogRef) return;
    Show(dialogRef->Find("fireworks_vfx"), false);
    UIAnimationUtility::ShrinkAndDestory(dialogRef.get(), 0.3f, nullptr, false);
    self->DestroyDialog(nullptr, blackRef.get(), true, false);
  });
}

// --- the enlarged picture

void DialogController::EnlargedImageDialog(const engine::Sprite& sprite) {
  SceneObject* dialog = enlargedImageDialog.get();
  if (!dialog || dialog->ActiveSelf()) return;
  PlayDialogSound(true);
  // Kept in a member, unlike in the other dialogs, because CloseEnlargeImageDialog needs it later.
  // A tap on the black screen closes the picture.
  blackScreen = CreateBlackScreen(true);
  engine::Ref<DialogController> self(this);
  OnTap(blackScreen.get(), [self] {
    if (self) self->CloseEnlargeImageDialog();
  });
  SpriteUtils::SetImage(dialog->Find("enlarged_image"), sprite, true);
  SetActiveDialog(dialog, true);
}

void DialogController::CloseEnlargeImageDialog() {
  // Does nothing once the black screen is gone, so a further call is harmless to the dialog.
  if (blackScreen && enlargedImageDialog) SetActiveDialog(enlargedImageDialog.get(), false, blackScreen.get());
}

void DialogController::EnlargeImageTutorial(SceneObject* imageObj) {
  platform::Sound::Get().Play("Tutorial");
  engine::Ref<DialogController> self(this);
  engine::Ref<SceneObject> image(imageObj);
  // The tutorial has two stages: this dialog explains, and its callback then sets up the pointer
  // and a tappable copy of the picture. The controller or the canvas may be gone by then, hence
  // the check.
  GeneralDialog(Localized("ENLARGE_IMG_TITLE"), Localized("IMG_CLICK_TUTORIAL"), false, [self, image] {
    if (!self || !self->dialogCanvas) return;
    engine::Ref<SceneObject> black = self->CreateBlackScreen(true);
    // The hint stands above its black screen on the dialog canvas, so the copy of the picture
    // can be tapped.
    engine::Ref<SceneObject> tutorial = self->CopyDialog(self->enlargeImageTutorial);
    if (!tutorial) return;
    tutorial->SetAsLastSibling();
    SceneObject* pointer = tutorial->Find("pointer");
    if (pointer) {
      pointer->SetLocalPosition({0, 0, 0});
      UIAnimationUtility::TutorialClickAnim(pointer, {}, {}, 0.5f, false, false);
    }
    SceneObject* copy = tutorial->Find("item_duplicate");
    if (!copy) return;
    // The copy is laid over the real picture, so the player practises the tap in the right place.
    // If the picture has gone, the copy stays where its template put it.
    if (image) copy->SetPosition(image->Position());
    LevelPtr level = LevelController::instance ? LevelController::instance->GetLevelSO(-1, false) : nullptr;
    // Read once, so the tap enlarges the same sprite that the copy shows.
    engine::Sprite picture = level ? LevelPicture(level->levelImage) : nullptr;
    SpriteUtils::SetImage(copy, picture, true);
    OnTap(copy, [self, tutorial, black, picture] {
      if (!self) return;
      // The enlarged picture brings its own black screen; the hint and its black screen are then
      // removed together.
      self->EnlargedImageDialog(picture);
      self->DestroyDialog(tutorial.get(), black.get());
    });
  });
}

// --- brain points

std::array<float, 3> DialogController::BrainWeights(LevelType levelType) {
  // The shares are in the order language, problem solving, memory, which LevelBrainPoints relies
  // on. They add up to 1 for each type except WordBuilding, which earns nothing.
  switch (levelType) {
    case LevelType::Proverb: return {0.7f, 0.3f, 0};
    case LevelType::RelatedWords: return {0.8f, 0, 0.2f};
    case LevelType::WordSearch: return {0.8f, 0, 0.2f};
    case LevelType::Riddle: return {0, 1.0f, 0};
    case LevelType::GeneralKnowledge: return {0, 0.3f, 0.7f};
    case LevelType::WordBuilding: return {0, 0, 0};
  }
  return {0, 0, 0};
}

DialogController::BrainPoints DialogController::LevelBrainPoints(LevelType levelType, float levelDifficulity,
                                                                 float completeTime, float referenceTime) {
  // The first 1% over the reference time is free. With difficulty 4, reference 50 and time 61, the
  // excess is 10.5 and the factor 0.5: 20 points are possible, and 20 - 5.25 = 14.75 rounds up to
  // 15 earned.
  float excess = completeTime - 1.01f * referenceTime;
  // The cost of a second falls as the reference time grows, so long levels are not punished
  // harder. A reference of zero or less, or of 10000 and up, matches no band and costs nothing.
  float factor = 0;
  if (excess <= 0) excess = 0;
  else if (referenceTime > 0 && referenceTime < 10) factor = 1;
  else if (referenceTime >= 10 && referenceTime < 100) factor = 0.5f;
  else if (referenceTime >= 100 && referenceTime < 1000) factor = 0.25f;
  else if (referenceTime >= 1000 && referenceTime < 10000) factor = 0.1f;
  BrainPoints points;
  // Difficulties below 2 count as 2, so at least 10 points are possible.
  points.possible = std::trunc(std::max(1.0f, levelDifficulity * 0.5f) * 10);
  // However slow the player was, the total earned before weighting is at least 1.
  points.earned = std::ceil(std::max(1.0f, points.possible - factor * excess));
  std::array<float, 3> weights = BrainWeights(levelType);
  // These point into the result, so the loop fills it in place: slot 0 is the possible share, slot
  // 1 the earned one. For RelatedWords with 20 and 15 points, language gets 16 and 12, memory 4
  // and 3.
  float* categories[3] = {points.language, points.problemSolving, points.memory};
  for (int i = 0; i < 3; ++i) {
    categories[i][0] = weights[i] * points.possible;
    categories[i][1] = weights[i] * points.earned;
  }
  return points;
}

void DialogController::QuickBrainDialog(int level, float completeTime) {
  // A level won with clues earns no brain points.
  if (level < 1 || (LetterController::instance && LetterController::instance->usedClues)) return;
  BoardUI* board = BoardUI::instance.get();
  // Type and difficulty come from the level on the board, so this must be called while the won
  // level is still there.
  if (!board || !board->currLevel) return;
  std::optional<float> reference = pending::GetLastUserLevelTime(level - 1);
  if (!reference) {
    static std::mt19937 random{std::random_device{}()};
    // Without an earlier time, the reference is drawn between a third of this time and all of it:
    // 60 seconds give 20 to 60. The generator is static, so it is seeded once.
    reference = completeTime / std::uniform_real_distribution<float>(1, 3)(random);
  }
  BrainPoints points = LevelBrainPoints(board->currLevel->levelType, board->currLevel->levelDifficulity,
                                        completeTime, *reference);
  // Regroups the per-category pairs into one array of possible points and one of earned points, in
  // the order of BrainWeights.
  float possible[3] = {points.language[0], points.problemSolving[0], points.memory[0]};
  float earned[3] = {points.language[1], points.problemSolving[1], points.memory[1]};
  pending::CreditBrainPoints(possible, earned);
}

void DialogController::BrainDialog() {
  // Players below the required level are told which level they need.
  if (LevelController::GetLevel() < Prices::BRAIN_DIALOG_LEVEL) {
    GeneralDialog(Localized("OOPS_DIALOG_TITLE"),
                  FormatText(Localized("BRAIN_UNAVAILABLE"), {std::to_string(Prices::BRAIN_DIALOG_LEVEL)}), true);
    return;
  }
  pending::NotBuiltYet("DialogController.BrainDialog");
}

}  // namespace lex
