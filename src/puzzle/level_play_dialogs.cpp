/*
 * Opens and fills the dialogs that surround a level and keeps the player's brain record up to
 * date. The level and level complete dialogs are objects the DialogController already holds, while
 * the others are made as copies on demand. Button, network and ad callbacks run long after the
 * call that set them, so they hold engine::Ref handles and test them before use. Brain points flow
 * from QuickBrainDialog through LevelBrainPoints to CreditBrainPoints, which stores the record,
 * may open BrainDialog and then raises brainPointsCredited. The calls share two pieces of state:
 * the banner now up, and the flag that a brain level-up was already shown.
 */
#include "puzzle/level_play_dialogs.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/animator.h"
#include "offers/ads_controller.h"
#include "platform/sound_player.h"
#include "player/brain_manager.h"
#include "player/common_data.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_api.h"
#include "puzzle/level_controller.h"
#include "social/event_controller.h"
#include "social/social_dialogs.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace {

using engine::SceneObject;

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

// Takes null so that the result of Find can be passed straight in when a dialog lacks the node.
void Show(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void OnTap(SceneObject* object, std::function<void()> action) {
  SceneObjectExtension::SetTapAction(object, std::move(action));
}

// Seconds with at most two decimals, then the unit.
std::string Seconds(float seconds, const std::string& unitKey) {
  return TextUtils::ShortestDecimal(TextUtils::RoundTo(seconds, 2)) + " " + Localized(unitKey);
}

}  // namespace

// --- the level dialog

void LevelPlayDialogs::OpenLevelDialog(int level, std::function<void()> callback) {
  engine::Ref<DialogController> self = DialogController::instance;
  SceneObject* dialog = self ? self->levelDialog.get() : nullptr;
  // A dialog that is already up is left as it is. Going on would lay a second black screen over it
  // and bind the buttons to a new callback.
  if (!dialog || dialog->ActiveSelf()) return;
  SceneObject* black = self->OpenSceneDialog(dialog);
  engine::Ref<SceneObject> dialogRef(dialog), blackRef(black);
  // Shared by the enter button, the exit button and the back key. The shrink deals with the dialog
  // itself, so DestroyDialog gets null for it and only the black screen to remove.
  auto close = [self, dialogRef, blackRef] {
    if (!self) return;
    UIAnimationUtility::ShrinkAndDestory(dialogRef.get(), 0.3f, nullptr, false);
    self->DestroyDialog(nullptr, blackRef.get(), true, false);
  };

  // `level` is one-based and the lookup is asked for level - 1, so level 5 asks for index 4.
  // Without a controller or a record, the time limit and gold ribbons are simply hidden.
  LevelPtr record = LevelController::instance ? LevelController::instance->GetLevelSO(level - 1, false) : nullptr;
  SceneObject* timeLimited = dialog->Find("time_limited");
  Show(timeLimited, record && record->timeLimit > 0);
  TextUtils::SetText(timeLimited, Localized("TIME_LIMITED"));
  SceneObject* gold = dialog->Find("gold_level");
  Show(gold, record && record->isGoldLevel);
  TextUtils::SetText(gold, Localized("GOLD_LEVEL"));
  std::string kind = BoardUI::GetLevelTypeText(record.get());
  // An empty kind clears the text instead of being looked up as a key.
  TextUtils::SetText(dialog->Find("level_type"), kind.empty() ? "" : Localized(kind));
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized("LEVEL_TITLE") + " " + std::to_string(level));
  // The callback runs before the dialog starts to close, and exit and back close without running
  // it.
  OnTap(dialog->Find("enter_button"), [callback, close] {
    if (callback) callback();
    close();
  });
  OnTap(dialog->Find("exit_butt"), close);
  self->OnBackKey(dialog, close);

  engine::Ref<SceneObject> topUsers = dialog->Find("top_users");
  // The dialog object is used again for each opening, so rows or a button from an earlier level
  // may still be on. Both stay hidden until SetLevelTopUsers has entries to show.
  Show(topUsers.get(), false);
  Show(dialog->Find("leaderboard_button"), false);
  // The answer comes later, when the dialog may be gone, so the references are tested first. A
  // request without a result turns into an empty list, which leaves both the rows and the button
  // hidden.
  LevelAPI::GetLeaderboard(true, "CompleteTime", level, 3).ContinueWith([self, dialogRef, topUsers, level](const auto& answer) {
    if (!self || !dialogRef) return;
    std::vector<LevelTopUser> rows;
    for (const LevelUser& entry : answer.Result().value_or(std::vector<LevelUser>{}))
      rows.push_back({entry.username.value_or(""), entry.photoURL.value_or(""), entry.completeTime});
    self->StartCoroutine(SetLevelTopUsers(dialogRef, topUsers, std::move(rows), level));
  });
}

// A coroutine that waits for the rows to be rebuilt before filling them. It takes its parameters
// by value because the caller's locals are gone by the time it resumes.
engine::Step LevelPlayDialogs::SetLevelTopUsers(engine::Ref<SceneObject> createdDialog, engine::Ref<SceneObject> topUsers,
                                                std::vector<LevelTopUser> topUsersList, int level) {
  engine::Ref<DialogController> dialogs = DialogController::instance;
  if (!dialogs || !createdDialog || !topUsers || topUsersList.empty()) co_return;
  if (Prices::SHOW_LEVEL_LEADERBOARD_BUTTON) {
    // The button replaces the rows, so the old ones are cleared and the entries themselves go
    // unused. They only had to be non-empty to prove that the level has a leaderboard.
    for (SceneObject* row : topUsers->Children()) engine::Destroy(row);
    SceneObject* button = createdDialog->Find("leaderboard_button");
    Show(button, true);
    OnTap(button, [level] { OpenLevelLeaderboard(level); });
    co_return;
  }
  const int wanted = static_cast<int>(topUsersList.size());
  const int rows = topUsers->ChildCount();
  // Rows already there are kept and only the difference is made up: 5 rows for 3 entries destroys
  // children 0 and 1, and 2 rows for 3 entries adds one. The index rises without allowing for
  // shifting children, so it relies on destroyed rows staying in place for now.
  for (int i = 0; i < rows - wanted; ++i) engine::Destroy(topUsers->Child(i));
  for (int i = rows; i < wanted; ++i) engine::Instantiate(dialogs->levelUserRowPrefab, topUsers.get());
  // The condition captures by reference: GCC 12 destroys a lambda written inside a co_await
  // expression twice, so it must own nothing.
  co_await engine::WaitUntil([&topUsers, wanted] { return !topUsers || topUsers->ChildCount() == wanted; });
  if (!topUsers || !dialogs) co_return;
  for (int i = 0; i < wanted; ++i) {
    const LevelTopUser& entry = topUsersList[i];
    SceneObject* row = topUsers->Child(i);
    SceneObject* picture = row->Find("profile_img_container/profile_img");
    // The default portrait is set explicitly because a kept row may still show the picture of
    // another player.
    if (entry.photoURL.empty()) SpriteUtils::SetImage(picture, dialogs->userImgDefault, true);
    else SpriteUtils::SetImageFromURL(dialogs.get(), picture, entry.photoURL, true);
    TextUtils::SetText(row->Find("user_details/username"), entry.username);
    TextUtils::SetText(row->Find("user_details/seconds"), Seconds(entry.completeTime, "SECONDS_SHORT"));
  }
  // Shown last, so the player does not see rows that are half filled or left from another level.
  Show(topUsers.get(), true);
}

void LevelPlayDialogs::OpenLevelLeaderboard(int level) {
  SocialDialogs::OpenLeaderboard("CompleteTime", level == -1 ? LevelController::GetLevel() : level);
}

// --- the start banner and the level complete dialog

engine::Step LevelPlayDialogs::LevelDialogIE(std::string levelTitle, std::string levelType, engine::Color levelTypeColor,
                                             std::string words) {
  // At most one banner is tracked, so an earlier one is sent away before the new one is made.
  CloseLevelBanner();
  DialogController* dialogs = DialogController::instance.get();
  engine::Ref<SceneObject> banner = dialogs ? dialogs->CopyDialog(DialogController::Dialogs::LevelDialog) : nullptr;
  if (!banner) co_return;
  levelBanner = banner;
  TextUtils::SetText(banner->Find("level_title_text"), levelTitle);
  SceneObject* kind = banner->Find("game_type_text");
  TextUtils::SetText(kind, levelType);
  // The alpha of the given colour is overridden, so a colour stored as transparent still gives
  // readable text.
  if (auto* text = kind ? kind->GetComponent<engine::Text>() : nullptr) text->color = levelTypeColor.WithAlpha(1);
  TextUtils::SetText(banner->Find("words_text"), words);
  banner->SetActive(true);
  co_await engine::WaitSeconds(1);
  // The banner may have been closed during the first second. In that case neither the sound nor
  // the second wait is wanted.
  if (!banner || banner->IsDestroyPending()) co_return;
  platform::Sound::Get().Play("LevelStart", "", 0.5f);
  co_await engine::WaitSeconds(5);
  // Another call may have put up a new banner during the wait. Comparing with levelBanner keeps
  // this older run from closing the newer one, and a banner already closed no longer matches
  // either.
  if (banner && banner.get() == levelBanner.get()) CloseLevelBanner();
}

// Turns false as soon as closing starts, not when the fade ends, because CloseLevelBanner clears
// levelBanner first.
bool LevelPlayDialogs::IsLevelBannerUp() { return levelBanner && !levelBanner->IsDestroyPending(); }

void LevelPlayDialogs::CloseLevelBanner() {
  engine::Ref<SceneObject> banner = IsLevelBannerUp() ? levelBanner : nullptr;
  // Cleared before the fade so that a second call during those 0.2 s finds nothing to close and
  // does not start another fade on the same object.
  levelBanner = nullptr;
  if (!banner) return;
  // It fades out quickly rather than vanish: the animator that showed it lets go first.
  if (auto* animator = banner->GetComponent<engine::Animator>()) animator->SetEnabled(false);
  auto* group = banner->GetComponent<engine::CanvasGroup>();
  // Without a CanvasGroup there is no common alpha to fade, so the banner is destroyed at once.
  if (!group) {
    engine::Destroy(banner.get());
    return;
  }
  // The local reference keeps track of the banner now that levelBanner no longer does. It is
  // tested again at the end because the banner may be destroyed by other means during the fade.
  engine::Tweens::Fade(group, 0, 0.2f).SetTarget(banner.get()).OnComplete([banner] {
    if (banner) engine::Destroy(banner.get());
  });
}

void LevelPlayDialogs::LevelCompleteDialog(float timeCompleted, float coinsEarned, std::function<void()> callback) {
  engine::Ref<DialogController> self = DialogController::instance;
  SceneObject* dialog = self ? self->levelCompleteDialog.get() : nullptr;
  // As in OpenLevelDialog, a dialog already up keeps its first callback and its single black
  // screen.
  if (!dialog || dialog->ActiveSelf()) return;
  SceneObject* black = self->OpenSceneDialog(dialog);
  Show(dialog->Find("fireworks_vfx"), true);
  TextUtils::SetText(dialog->Find("level_complete"), Localized("LEVEL_COMPLETE_TEXT"));
  TextUtils::SetText(dialog->Find("time_container/time_text"), Seconds(timeCompleted, "SECONDS"));
  TextUtils::SetText(dialog->Find("coin_container/coin_text"), TextUtils::ShortestDecimal(coinsEarned));
  TextUtils::SetText(dialog->Find("ribbon/title_text"), Localized("FANTASTIC"));
  engine::Ref<SceneObject> dialogRef(dialog), blackRef(black);
  // The callback runs first and even if the dialog is gone, so the game can go on in either case.
  // The references are tested after it because the callback itself may change the scene.
  auto goOn = [self, dialogRef, blackRef, callback] {
    if (callback) callback();
    if (!self || !dialogRef) return;
    // Turned off by hand to match the Show at opening, since the dialog object is opened again
    // after later levels.
    Show(dialogRef->Find("fireworks_vfx"), false);
    UIAnimationUtility::ShrinkAndDestory(dialogRef.get(), 0.3f, nullptr, false);
    self->DestroyDialog(nullptr, blackRef.get(), true, false);
  };
  OnTap(dialog->Find("enter_button"), goOn);
  self->OnBackKey(dialog, goOn);  // the level is over: the back key goes on as the button does
}

// --- the enlarged picture

void LevelPlayDialogs::EnlargeImageTutorial(SceneObject* imageObj) {
  engine::Ref<DialogController> self = DialogController::instance;
  if (!self) return;
  platform::Sound::Get().Play("Tutorial");
  // The hint has two stages: a text dialog now, and the pointer over the picture once that
  // dialog's callback runs. The picture may be destroyed in between, so it is held as a reference
  // rather than as the raw pointer.
  engine::Ref<SceneObject> image(imageObj);
  self->GeneralDialog(Localized("ENLARGE_IMG_TITLE"), Localized("IMG_CLICK_TUTORIAL"), false, [self, image] {
    if (!self || !self->dialogCanvas) return;
    engine::Ref<SceneObject> black = self->CreateBlackScreen(true);
    // The hint stands above its black screen on the dialog canvas, so the copy of the picture
    // can be tapped.
    engine::Ref<SceneObject> tutorial = self->CopyDialog(self->enlargeImageTutorial);
    if (!tutorial) return;
    tutorial->SetAsLastSibling();
    SceneObject* pointer = tutorial->Find("pointer");
    if (pointer) {
      // Centres the pointer in its parent before the animation starts from there.
      pointer->SetLocalPosition({0, 0, 0});
      UIAnimationUtility::TutorialClickAnim(pointer, {}, {}, 0.5f, false, false);
    }
    SceneObject* copy = tutorial->Find("item_duplicate");
    if (!copy) return;
    // The tappable copy lies exactly where the board's picture is. If the picture has gone, the
    // copy stays where the prefab puts it.
    if (image) copy->SetPosition(image->Position());
    LevelPtr level = LevelController::instance ? LevelController::instance->GetLevelSO(-1, false) : nullptr;
    engine::Sprite picture = level ? LevelPicture(level->levelImage) : nullptr;
    SpriteUtils::SetImage(copy, picture, true);
    // `picture` is captured, so the enlarged dialog shows the same sprite as the hint even if the
    // current level has changed by the time of the tap.
    OnTap(copy, [self, tutorial, black, picture] {
      if (!self) return;
      self->EnlargedImageDialog(picture);
      self->DestroyDialog(tutorial.get(), black.get());
    });
    // The back key dismisses the hint without opening the large picture.
    self->OnBackKey(tutorial.get(), [self, tutorial, black] {
      if (self) self->DestroyDialog(tutorial.get(), black.get());
    });
  });
}

// --- the meaning of a found word

void LevelPlayDialogs::WordMeaningCard(const std::string& word, const std::string& meaning) {
  engine::Ref<DialogController> self = DialogController::instance;
  if (!self || meaning.empty() || self->IsDialogExists("word_meaning_card")) return;
  engine::Ref<SceneObject> black = self->CreateBlackScreen(true);
  engine::Ref<SceneObject> card = self->CopyDialog(self->wordMeaningCard);
  // Without a card, nothing would be left to close the black screen, so it is removed again at
  // once.
  if (!card) {
    self->DestroyDialog(nullptr, black.get(), false);
    return;
  }
  self->PlayDialogSound(true);
  self->currDialog = card.get();
  // The corrected ending is for display only and `word` itself is not changed.
  TextUtils::SetText(card->Find("word_text"), TextUtils::CorrectHebrewEnding(word));
  TextUtils::SetText(card->Find("meaning_text"), meaning);
  // A tap anywhere puts the card away.
  auto close = [self, card, black] {
    // The black screen, the card and the back key all lead here. Once the card is marked for
    // destruction a further tap does nothing, so the black screen is not destroyed a second time.
    if (!self || !card || card->IsDestroyPending()) return;
    UIAnimationUtility::ShrinkAndDestory(card.get(), 0.25f);
    self->DestroyDialog(nullptr, black.get());
  };
  OnTap(black.get(), close);
  OnTap(card.get(), close);
  self->OnBackKey(card.get(), close);
  UIAnimationUtility::ScaleAppear(card.get(), 1.1f, 0.25f, true);
}

// --- brain points

std::array<float, 3> LevelPlayDialogs::BrainWeights(LevelType levelType) {
  // The order is language, problem solving, memory, and LevelBrainPoints relies on it. Each kind's
  // shares add up to 1 except those of WordBuilding, which give no category any points. A kind
  // without a case here would reach the final return and also earn nothing in the categories.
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

LevelPlayDialogs::BrainPoints LevelPlayDialogs::LevelBrainPoints(LevelType levelType, float levelDifficulity,
                                                                 float completeTime, float referenceTime) {
  // Worked example: difficulty 4, 30 s against a reference of 20 s. The excess is 30 - 20.2 = 9.8
  // s and the factor 0.5, so 4.9 points are lost. Possible is 20 and earned is 15.1 rounded up to
  // 16. For a Proverb, language then gets 14 possible and 11.2 earned.
  float excess = completeTime - 1.01f * referenceTime;
  float factor = 0;
  // The longer the reference, the less each second of excess costs: 1 point below 10 s, 0.5 below
  // 100 s, 0.25 below 1000 s and 0.1 below 10000 s. The factor stays 0, and no points are lost,
  // within the 1% margin or when the reference is not positive or is 10000 s or more.
  if (excess <= 0) excess = 0;
  else if (referenceTime > 0 && referenceTime < 10) factor = 1;
  else if (referenceTime >= 10 && referenceTime < 100) factor = 0.5f;
  else if (referenceTime >= 100 && referenceTime < 1000) factor = 0.25f;
  else if (referenceTime >= 1000 && referenceTime < 10000) factor = 0.1f;
  BrainPoints points;
  // A difficulty of 2 or less is worth 10 points, the least possible, and difficulty 3 is worth
  // 15. The value is cut to a whole number, so rounding `earned` up on the next line cannot lift
  // it above `possible`. However slow the player was, at least 1 point is earned.
  points.possible = std::trunc(std::max(1.0f, levelDifficulity * 0.5f) * 10);
  points.earned = std::ceil(std::max(1.0f, points.possible - factor * excess));
  std::array<float, 3> weights = BrainWeights(levelType);
  // Must list the categories in the order of BrainWeights. In each pair, slot 0 is possible and
  // slot 1 is earned.
  float* categories[3] = {points.language, points.problemSolving, points.memory};
  for (int i = 0; i < 3; ++i) {
    categories[i][0] = weights[i] * points.possible;
    categories[i][1] = weights[i] * points.earned;
  }
  return points;
}

void LevelPlayDialogs::QuickBrainDialog(int level, float completeTime) {
  // A level finished with clues earns no brain points, and neither does a level number below 1.
  if (level < 1 || (LetterController::instance && LetterController::instance->usedClues)) return;
  BoardUI* board = BoardUI::instance.get();
  if (!board || !board->currLevel) return;
  std::optional<float> reference;
  // The player's own last time for the level is the reference, so replaying at the same speed or
  // faster earns the full points.
  if (std::optional<LevelUser> last = LevelAPI::GetLastUserLevelValue(level - 1)) reference = last->completeTime;
  if (!reference) {
    static std::mt19937 random{std::random_device{}()};
    // With no earlier time, a reference between a third of the time and all of it is drawn. For 60
    // s a divisor of 2 gives 30 s, an excess of 29.7 s and a loss of 14.85 points, while a divisor
    // near 1 costs nothing. The generator is static so that it is seeded once.
    reference = completeTime / std::uniform_real_distribution<float>(1, 3)(random);
  }
  BrainPoints points = LevelBrainPoints(board->currLevel->levelType, board->currLevel->levelDifficulity,
                                        completeTime, *reference);
  CreditBrainPoints(points);
}

// Works in a fixed order: read the record, add the points, store it, open the brain dialog on a
// level-up, and raise the event last. Listeners that read the settings then find the same record
// they are handed.
void LevelPlayDialogs::CreditBrainPoints(const BrainPoints& points) {
  std::optional<BrainData> record =
      CommonData::settingsPrefs ? CommonData::settingsPrefs->GetUserBrainData() : std::optional<BrainData>();
  float earlierTotal = 0;
  bool levelUp = false;
  if (!record) {
    // The first record takes its totals straight from this level, with earlierTotal left at 0 and
    // no level-up. The arguments run memory, language, problem solving, first possible and then
    // earned, which is not the order BrainWeights uses.
    record = BrainData(points.memory[0], points.language[0], points.problemSolving[0], points.memory[1],
                       points.language[1], points.problemSolving[1], 1);
  } else {
    earlierTotal = record->GetTotalUserPoints();
    record->totalMemoryPoints += points.memory[0];
    record->totalLangPoints += points.language[0];
    record->totalProblemPoints += points.problemSolving[0];
    record->userMemoryPoints += points.memory[1];
    record->userLangPoints += points.language[1];
    record->userProblemPoints += points.problemSolving[1];
    // currLevel moves up when the gift in BrainDialog is taken, so GetLevel() stays ahead of it
    // while a gift waits. During that time alreadyShowBrainDialog keeps further wins from opening
    // the dialog again, and it is reset once the two agree. The flag starts out false on each run,
    // so a waiting gift is announced again after a restart.
    if (record->GetLevel() > record->currLevel) {
      levelUp = !alreadyShowBrainDialog;
    } else {
      alreadyShowBrainDialog = false;
    }
  }
  // The record is stored before the brain dialog opens, so the dialog shows the level just won.
  if (CommonData::settingsPrefs) CommonData::settingsPrefs->SetUserBrainData(record);
  if (levelUp) {
    alreadyShowBrainDialog = true;
    EventController::LogBrainLevelUp();
    BrainDialog();
  }
  brainPointsCredited.Invoke(*record, earlierTotal);
}

// Has two faces: a gift to collect when the points have reached a level beyond the recorded one,
// and otherwise the progress towards the next level. The category graph is filled in both cases.
void LevelPlayDialogs::BrainDialog() {
  engine::Ref<DialogController> self = DialogController::instance;
  if (!self) return;
  // Below the unlocking level only a message naming that level is shown.
  if (LevelController::GetLevel() < Prices::BRAIN_DIALOG_LEVEL) {
    self->GeneralDialog(Localized("OOPS_DIALOG_TITLE"),
                  FormatText(Localized("BRAIN_UNAVAILABLE"), {std::to_string(Prices::BRAIN_DIALOG_LEVEL)}), true);
    return;
  }
  engine::Ref<SceneObject> black = self->CreateBlackScreen(true);
  self->currBlackScreen = black.get();
  self->PlayDialogSound(true);
  engine::Ref<SceneObject> dialog = self->CopyDialog(DialogController::Dialogs::BrainDialog);
  if (!dialog) return;
  self->currDialog = dialog.get();
  UIAnimationUtility::ScaleAppear(dialog.get(), 1.2f, 0.3f, true);
  auto close = [self, dialog, black] {
    if (!self || !dialog) return;
    UIAnimationUtility::ShrinkAndDestory(dialog.get(), 0.3f, nullptr, false);
    self->DestroyDialog(dialog.get(), black.get());
  };
  TextUtils::SetText(dialog->Find("details/title_text"), Localized("BRAIN_DIALOG_TITLE"));
  TextUtils::SetText(dialog->Find("details/desc_text"), Localized("BRAIN_DIALOG_DESC"));

  std::optional<BrainData> data =
      CommonData::settingsPrefs ? CommonData::settingsPrefs->GetUserBrainData() : std::optional<BrainData>();
  // Without a stored record the dialog shows a beginner's state: 0 points at level 1.
  const float points = data ? data->GetUserLevelSpecificPoints(-1) : 0;
  const int level = data ? data->GetLevel() : 1;
  const int need = BrainManager::GetLevelSpecificEXP(level);
  SceneObject* brain = dialog->Find("brain");
  auto* fill = brain ? SpriteUtils::GetImage2D(brain->Find("brain_fill")) : nullptr;
  // The recorded level trails the one reached by points, so a gift is waiting. The texts show the
  // recorded level, the one just filled, and not the new one: with 2 recorded and 3 reached they
  // say 2.
  if (data && data->currLevel < level) {
    platform::Sound::Get().Play("LevelUp");
    Show(dialog->Find("brain/brain_desc"), false);
    Show(dialog->Find("brain/brain_gift"), true);
    if (fill) engine::Tweens::FillAmount(fill, 1, 1);
    const int shownLevel = data->currLevel;
    TextUtils::SetText(dialog->Find("brain/brain_gift/gift/level"), std::to_string(shownLevel));
    TextUtils::SetText(dialog->Find("brain/brain_gift/gift_title"),
                       FormatText(Localized("GIFT_TITLE"), {std::to_string(shownLevel)}));
    OnTap(dialog->Find("brain/brain_gift/gift"), [self, close, level] {
      EventController::LogBrainWatchVideo();
      if (!AdsController::instance) return;
      // Everything that grants the gift sits in the ad's reward callback, so tapping the gift
      // alone changes nothing in the record.
      AdsController::instance->ShowRewardedAd([self, close, level] {
        if (!self || !CommonData::settingsPrefs) return;
        // The record is read afresh because points may have been credited while the ad ran.
        // Writing back the earlier `data` would lose them.
        std::optional<BrainData> record = CommonData::settingsPrefs->GetUserBrainData();
        if (!record) return;
        // Stored before the coins are paid, so opening the dialog again does not offer the same
        // gift a second time.
        record->currLevel = level;
        CommonData::settingsPrefs->SetUserBrainData(record);
        // The gift belongs to the level completed, not the one now begun: on reaching level 3 it
        // is the gift of level 2.
        const int gift = BrainManager::GetBrainGiftByLevel(level - 1);
        self->PromotionDialog(FormatText(Localized("BRAIN_GIFT_TITLE"), {std::to_string(level - 1)}), self->coinsEffects,
                              Localized("BRAIN_GIFT_DESC"), static_cast<float>(gift), std::nullopt, std::nullopt,
                              std::nullopt, Localized("GET"), [close, record, gift] {
                                PlayerAPI::AddCoins(static_cast<float>(gift), true, true);
                                close();
                                brainPointsCredited.Invoke(*record, -1);
                              });
      });
    });
  } else {
    Show(dialog->Find("brain/brain_desc"), true);
    Show(dialog->Find("brain/brain_gift"), false);
    // `need` is raised to at least 1 to avoid a division by zero, and the ratio is kept between 0
    // and 1. With 30 points of 120 the brain fills to 0.25.
    if (fill) engine::Tweens::FillAmount(fill, std::clamp(points / float(std::max(need, 1)), 0.0f, 1.0f), 1);
    // Part points are shown rounded up, so 11.2 points read as 12, while the fill uses the exact
    // value.
    TextUtils::SetText(dialog->Find("brain/brain_desc/brain_points"),
                       TextUtils::ShortestDecimal(std::ceil(points)) + " / " + std::to_string(need));
    TextUtils::SetText(dialog->Find("brain/brain_desc/level_title"), Localized("LEVEL_TITLE") + " " + std::to_string(level));
    TextUtils::SetText(dialog->Find("brain/brain_desc/gift_desc_container/gift/level"), std::to_string(level));
    TextUtils::SetText(dialog->Find("brain/brain_desc/gift_desc_container/gift_desc"), Localized("FILL_ALL_TO_WIN"));
  }
  OnTap(dialog->Find("exit_butt"), close);
  self->OnBackKey(dialog.get(), close);

  // Without a record each category counts as 0 earned of 1 possible and so shows 0%.
  struct Category {
    const char* node;
    float earned, possible;
  } categories[] = {{"memory", data ? data->userMemoryPoints : 0, data ? data->totalMemoryPoints : 1},
                    {"language", data ? data->userLangPoints : 0, data ? data->totalLangPoints : 1},
                    {"problem_solving", data ? data->userProblemPoints : 0, data ? data->totalProblemPoints : 1}};
  for (const Category& category : categories) {
    SceneObject* node = dialog->Find(std::string("graph/") + category.node);
    if (!node) continue;
    // A category not played yet has 0 possible points, so the divisor is held at 1 or more. With
    // 16 earned of 20 possible the share is 0.8 and the label reads 80%.
    float share = std::clamp(category.earned / std::max(category.possible, 1.0f), 0.0f, 100.0f);
    if (auto* image = SpriteUtils::GetImage2D(node)) {
      // Emptied first so that the tween grows the bar from zero.
      image->fillAmount = 0;
      engine::Tweens::FillAmount(image, share, 1);
    }
    TextUtils::SetText(node->Find("points"), TextUtils::ShortestDecimal(TextUtils::RoundTo(share * 100)) + "%");
  }
  // Activated only after every text and image is set, so the copy does not appear with its prefab
  // contents.
  dialog->SetActive(true);
  EventController::SetCurrScreen("brain_dialog");
}

}  // namespace lex
