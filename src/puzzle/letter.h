#pragma once
// Letter: the touch component on a letter tile's touch area. It holds the tile's letter and grid
// position and forwards presses, slides and releases to the letter controller.
#include <string>

#include "ui/game_behaviour.h"
#include "engine/sprite.h"
#include "puzzle/grid_pos.h"

namespace lex {

class Letter : public engine::ComponentOf<Letter, GameBehaviour> {
 public:
  std::string KindName() const override { return "Letter"; }

  engine::Ref<engine::SceneObject> letterObj;       // the tile root
  engine::Ref<engine::SceneObject> letterData;      // the tile background
  engine::Ref<engine::SceneObject> letterTextObj;   // "letterData/letterText"
  engine::Ref<engine::SceneObject> letterPosition;  // the text holding "x,y"
  engine::Ref<engine::SceneObject> interactableArea;
  engine::Sprite letter_bg_1;  // word-search tile
  engine::Sprite letter_bg_0;  // tile of the other kinds
  engine::Sprite letter_hole;  // a cell of no answer: a hole in the board, not a tile
  std::string letter;
  GridPos letterPos;

  void Awake() override { FindParts(); }

  void SetLetterData(const std::string& letterText, const std::string& letterPosText);
  void SetLetterLayout(bool isWordsearch, float letterSize);

  uint32_t PointerEvents() const override;
  void OnPointerDown(engine::PointerEvent&) override;
  void OnPointerEnter(engine::PointerEvent&) override;
  void OnPointerExit(engine::PointerEvent&) override;
  void OnPointerUp(engine::PointerEvent&) override;

  // The Letter of a tile (on its touch area), or nullptr.
  static Letter* OfTile(const engine::SceneObject* tile);

 private:
  void FindParts();
};

}  // namespace lex
