#pragma once
// TutorialController: the first map levels teach the game. An overlay darkens the board, the
// tiles of one answer are lifted above it and an animated pointer traces that answer again and
// again; explanation dialogs for the level's kind open at the start and after the first word.
// Finding the traced word moves the pointer on to the next word.
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/step.h"
#include "ui/game_behaviour.h"

namespace lex {

class TutorialController : public engine::ComponentOf<TutorialController, GameBehaviour>,
                           public SingleInstance<TutorialController> {
 public:
  std::string KindName() const override { return "TutorialController"; }

  engine::Ref<engine::SceneObject> tutorialCanvas;
  engine::Ref<engine::SceneObject> blackScreen;
  engine::Ref<engine::SceneObject> maskObj;
  engine::Ref<engine::SceneObject> pointer;
  bool isTutorialOn = false;
  std::vector<engine::Ref<engine::SceneObject>> currLetters;
  int dialogCount = 0;
  static constexpr float MOVE_TIME = 0.16f;
  float WAIT_TIME = 0.5f;

  void Awake() override;
  void Start() override;

  static bool IsTutorialLevel();
  void StartTutorial(bool reset);
  void MoveToNextWord(bool showAnotherWord);
  void ShutOffTutorial();
  void SkipTutorial();
  void EnlargeImageTutorial();

  // The sorting order of a lifted tile's own layer: above the overlay (40), below the dialogs.
  static constexpr int LIFTED_SORT_ORDER = 41;

 private:
  void ShowExplainDialog();
  void ShowTutorialDialog(const std::string& title, const std::string& desc, int tutorialStage, bool firstAppearance);
  engine::Step PointerAnimation();
  engine::Step MoveToNextWordIE(bool showAnotherWord);
  static void SetLetterCanvasSort(engine::SceneObject* letter, bool on);
  void StopPointer();

  engine::StepHandle pointerStep;
  engine::Subscription leavingForMap_;
};

}  // namespace lex
