/*
 * Runs the guided tracing of answers on the board, one word at a time. StartTutorial opens the
 * explanation, lifts the tiles of the first remaining word and starts the pointer coroutine;
 * MoveToNextWord lowers those tiles and either starts over with the next word or ends. The flag
 * isTutorialOn, the tile list currLetters and the count dialogCount are shared by these steps, and
 * the coroutines test them again after their waits. ShutOffTutorial ends a running tutorial and
 * also runs when the player leaves for the map.
 */
#include "puzzle/tutorial_controller.h"

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/world/particle_system.h"
#include "player/prices.h"
#include "player/player_api.h"
#include "puzzle/board_pending.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "puzzle/level_play_dialogs.h"
#include "puzzle/player_progress.h"
#include "ui/text_format.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"
#include "ui/screen_controller.h"
#include "ui/ui_animation_utility.h"

namespace lex {

namespace pending = board_pending;

namespace {

// The effect is looked up on the pointer's first child only; null means there is nothing to play,
// so callers test the result.
engine::ParticleSystem* PointerEffect(engine::SceneObject* pointer) {
  if (!pointer || pointer->ChildCount() == 0) return nullptr;
  return pointer->Child(0)->GetComponent<engine::ParticleSystem>();
}

DialogController* Dialogs() { return DialogController::instance.get(); }

bool IsMoving(const engine::Ref<engine::SceneObject>& object) {
  return object && engine::Tweens::IsTweening(object.get());
}

}  // namespace

void TutorialController::Awake() {
  if (!RegisterInstance(this)) return;
  leavingForMap_ = engine::Subscription(ScreenController::leavingForMap, [this] { ShutOffTutorial(); });
}

void TutorialController::Start() {
  if (tutorialCanvas) tutorialCanvas->SetActive(false);
}

bool TutorialController::IsTutorialLevel() { return LevelController::GetLevel() <= Prices::TUTORIAL_END_LEVEL; }

// With reset, a running tutorial is shut off first, which sets dialogCount back to zero.
// MoveToNextWordIE passes false to keep the count, so the next explanation is the second one.
void TutorialController::StartTutorial(bool reset) {
  if (reset) ShutOffTutorial();
  isTutorialOn = true;
  if (LetterController::boardWords.empty()) return;
  // Has to come before the coroutine starts: it raises dialogCount, which PointerAnimation
  // compares with the number of words found.
  ShowExplainDialog();
  std::vector<std::vector<GridPos>> placements = LetterController::GetWordIndexes(LetterController::boardWords.front());
  if (placements.empty()) return;
  currLetters.clear();
  for (GridPos cell : placements.front()) {
    engine::SceneObject* tile = LetterController::boardLetters.At(cell);
    // Cells without a tile are skipped, so currLetters can be shorter than the path, or empty, in
    // which case the pointer loop does not run.
    if (!tile) continue;
    SetLetterCanvasSort(tile, true);
    currLetters.emplace_back(tile);
  }
  pointerStep = StartCoroutine(PointerAnimation());
}

// A tile is lifted by giving it a canvas with its own sorting order and lowered by destroying that
// canvas. An existing canvas is reused when lifting, which is why MoveToNextWordIE waits for the
// old one to be gone.
void TutorialController::SetLetterCanvasSort(engine::SceneObject* letter, bool on) {
  if (!letter) return;
  auto* canvas = letter->GetComponent<engine::Canvas>();
  if (on) {
    if (!canvas) canvas = letter->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = LIFTED_SORT_ORDER;
  } else if (canvas) {
    if (engine::Runtime* runtime = letter->OwnerRuntime()) runtime->Destroy(canvas);
  }
}

void TutorialController::ShowExplainDialog() {
  // Counts each explanation step, even when there is no level or the level's kind has no text for
  // it, because PointerAnimation needs one count per traced word.
  dialogCount += 1;
  LevelPtr level = LevelController::instance ? LevelController::instance->GetLevelSO(-1, false) : nullptr;
  if (!level) return;
  const bool first = dialogCount == 1;
  // RelatedWords, WordSearch and Proverb have a second text, GeneralKnowledge and Riddle only a
  // first, and WordBuilding none.
  switch (level->levelType) {
    case LevelType::RelatedWords:
      if (first) {
        ShowTutorialDialog("TUTORIAL", "RELATED_WORDS_DESC1", 1, true);
        if (Dialogs())
          Dialogs()->PromotionDialog(TextUtils::GetLocalText("NOTICE"), Dialogs()->warningSprite,
                                     FormatText(TextUtils::GetLocalText("FIRST_LEVELS_TUTORIAL"),
                                                {std::to_string(Prices::TUTORIAL_END_LEVEL)}),
                                     0, std::nullopt, std::nullopt, std::nullopt, TextUtils::GetLocalText("CONFIRM"),
                                     [] {});
      } else if (dialogCount == 2) {
        ShowTutorialDialog("WELL_DONE", "RELATED_WORDS_DESC2", 1, false);
      }
      break;
    case LevelType::WordSearch:
      if (first) ShowTutorialDialog("TUTORIAL", "WORDSEARCH_DESC1", 2, true);
      else if (dialogCount == 2) ShowTutorialDialog("GOOD_JOB", "WORDSEARCH_DESC2", 2, false);
      break;
    case LevelType::GeneralKnowledge:
      if (first) ShowTutorialDialog("TUTORIAL", "GENERAL_KNOWLEDGE_DESC1", 3, true);
      break;
    case LevelType::Riddle:
      if (first) ShowTutorialDialog("TUTORIAL", "RIDDLE_DESC1", 4, true);
      break;
    case LevelType::Proverb:
      if (first) ShowTutorialDialog("TUTORIAL", "PROVERB_DESC1", 5, true);
      else if (dialogCount == 2) ShowTutorialDialog("FANTASTIC", "PROVERB_DESC2", 5, false);
      break;
    case LevelType::WordBuilding:
      break;
  }
}

void TutorialController::ShowTutorialDialog(const std::string& title, const std::string& desc, int tutorialStage,
                                            bool firstAppearance) {
  // With stage 2 and an end level of 5 the heading ends in "2/5"; the first dialog repeats the
  // heading on its button after the START text.
  std::string heading = TextUtils::GetLocalText(title) + " " + std::to_string(tutorialStage) + "/" +
                        std::to_string(Prices::TUTORIAL_END_LEVEL);
  std::string confirm = firstAppearance ? TextUtils::GetLocalText("START") + " " + heading : TextUtils::GetLocalText("CONTINUE");
  if (Dialogs()) Dialogs()->GeneralDialog(heading, TextUtils::GetLocalText(desc), false, nullptr, nullptr, confirm);
}

engine::Step TutorialController::PointerAnimation() {
  // The explanation dialog of this word opens first: one dialog per word found so far, plus one.
  co_await engine::WaitUntil([this] {
    BoardUI* board = BoardUI::instance.get();
    if (!board || !board->currLevel) return true;
    int found = static_cast<int>(board->currLevel->words.size() - LetterController::boardWords.size());
    // With dialogCount at 2, no word found gives 0 - 2 + 1 = -1 and the wait goes on; one word
    // found gives 0 and ends it.
    return found - dialogCount + 1 >= 0;
  });
  co_await engine::NextFrame();  // the tiles stand where the layout puts them
  // This default is shared by other tweens too; ShutOffTutorial sets it back to OutQuad.
  engine::Tweens::SetDefaultEase(engine::Ease::Linear);
  if (tutorialCanvas) tutorialCanvas->SetActive(true);
  if (!pointer) co_return;
  pointer->SetLocalScale({0, 0, 0});
  pointer->SetActive(true);
  // Each round shows the pointer on the first tile, traces the word and shrinks the pointer away.
  // An empty tile reference ends the coroutine instead of being followed.
  while (isTutorialOn && !currLetters.empty()) {
    if (!currLetters.front()) co_return;
    pointer->SetPosition(currLetters.front()->Position());
    co_await engine::WaitSeconds(0.5);
    UIAnimationUtility::ScaleAppear(pointer.get(), 1.2f, 0.15f, true);
    co_await engine::WaitWhile([this] { return IsMoving(pointer); });
    if (auto* effect = PointerEffect(pointer.get())) effect->Play();
    engine::Tweens::Scale(pointer.get(), 0.8f, 0.15f);
    co_await engine::WaitWhile([this] { return IsMoving(pointer); });
    // Each move is waited for before the next begins, so five tiles take about 5 * 0.16 = 0.8
    // seconds. The first move goes to the tile the pointer already stands on.
    for (size_t i = 0; i < currLetters.size(); ++i) {
      if (!currLetters[i]) co_return;
      engine::Tweens::Move(pointer.get(), currLetters[i]->Position(), MOVE_TIME);
      co_await engine::WaitWhile([this] { return IsMoving(pointer); });
    }
    if (auto* effect = PointerEffect(pointer.get())) effect->Stop();
    engine::Tweens::Scale(pointer.get(), 0.0f, 0.15f);
    co_await engine::WaitWhile([this] { return IsMoving(pointer); });
  }
}

void TutorialController::MoveToNextWord(bool showAnotherWord) { StartCoroutine(MoveToNextWordIE(showAnotherWord)); }

void TutorialController::StopPointer() {
  // The coroutine is stopped before its tweens are killed, so it cannot wake up and start another
  // one. The effect is stopped here as well, because the coroutine may be cut off before its own
  // Stop.
  if (pointerStep.IsValid()) StopCoroutine(pointerStep);
  pointerStep = {};
  if (pointer) {
    engine::Tweens::KillAll(pointer.get());
    if (auto* effect = PointerEffect(pointer.get())) effect->Stop();
    pointer->SetActive(false);
  }
}

engine::Step TutorialController::MoveToNextWordIE(bool showAnotherWord) {
  if (!isTutorialOn) co_return;
  if (pointer) pointer->SetLocalScale({0, 0, 0});
  // Cleared before the wait below, so a second call made during that wait returns at the top.
  isTutorialOn = false;
  StopPointer();
  if (pointer) pointer->SetActive(false);
  for (auto& tile : currLetters) SetLetterCanvasSort(tile.get(), false);
  if (showAnotherWord) {
    // Destroying a canvas may not take effect at once. A tile shared with the next word would
    // otherwise be lifted on the canvas that is about to go, so the next word starts only when the
    // last tile has lost its own.
    engine::Ref<engine::SceneObject> last = currLetters.empty() ? nullptr : currLetters.back();
    // By reference: GCC 12 destroys a lambda written inside a co_await expression twice.
    co_await engine::WaitWhile([&last] { return last && last->GetComponent<engine::Canvas>(); });
    StartTutorial(false);
  } else {
    ShowExplainDialog();
    ShutOffTutorial();
  }
}

void TutorialController::ShutOffTutorial() {
  // Stands before the early return because MoveToNextWordIE has already cleared isTutorialOn when
  // it calls this, and the Linear ease set by PointerAnimation must still be undone.
  engine::Tweens::SetDefaultEase(engine::Ease::OutQuad);
  if (!isTutorialOn) return;
  isTutorialOn = false;
  dialogCount = 0;
  StopPointer();
  for (auto& tile : currLetters) SetLetterCanvasSort(tile.get(), false);
  if (tutorialCanvas) tutorialCanvas->SetActive(false);
}

void TutorialController::SkipTutorial() {
  // The end level is changed at run time, and IsTutorialLevel and the dialog headings read it
  // afresh on each call.
  Prices::TUTORIAL_END_LEVEL = RecordCurrentLevel() + 1;
  if (BoardUI::instance) BoardUI::instance->LevelFinished(1);
}

void TutorialController::EnlargeImageTutorial() {
  BoardUI* board = BoardUI::instance.get();
  // A missing board or container ends up as a null argument to the dialog call.
  engine::SceneObject* screen = board ? board->GetBoardItem(BoardUI::BoardItems::ScreenContainer) : nullptr;
  LevelPlayDialogs::EnlargeImageTutorial(screen ? screen->Find("screen_image") : nullptr);
}

}  // namespace lex
