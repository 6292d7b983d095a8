#pragma once
// BoardAction: binds a button of the board screen to what it does ("BuyClue", "VideoClue",
// "Share", "SkipTutorial", "GoToMap"), so the screen's template names the action of each button.
#include <string>

#include "ui/game_behaviour.h"

namespace lex {

class BoardAction : public engine::ComponentOf<BoardAction, GameBehaviour> {
 public:
  std::string KindName() const override { return "BoardAction"; }

  std::string action;

  void Awake() override;
  // Runs the action now, as a tap on the button does.
  void Run() const;
};

}  // namespace lex
