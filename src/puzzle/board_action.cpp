/*
 * Turns a tap on a button object into a call on the clue, tutorial or screen controller. The
 * action string and the controller are both looked up at the tap, so the string may be set after
 * Awake.
 */
#include "puzzle/board_action.h"

#include "ui/screen_controller.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "puzzle/clue_controller.h"
#include "puzzle/tutorial_controller.h"

namespace lex {

void BoardAction::Awake() {
  auto* button = Object()->GetComponent<engine::Button>();
  if (!button) button = Object()->AddComponent<engine::Button>();
  // Held by Ref, so a tap that comes after this component is gone does nothing.
  engine::Ref<BoardAction> self(this);
  button->onClick.AddListener([self] {
    if (self) self->Run();
  });
}

// An unknown action, or a controller that does not exist yet, leaves the tap without effect.
void BoardAction::Run() const {
  ClueController* clues = ClueController::instance.get();
  if (action == "BuyClue" && clues) clues->BuyClue();
  else if (action == "VideoClue" && clues) clues->VideoClue();
  else if (action == "Share" && clues) clues->Share();
  else if (action == "SkipTutorial" && TutorialController::instance) TutorialController::instance->SkipTutorial();
  else if (action == "GoToMap" && ScreenController::instance) ScreenController::instance->GoToMap();
}

}  // namespace lex
