#pragma once
// KeyboardTracing: tracing answers with the keyboard on the board. Each typed letter extends the
// selection along a path of the tiles that spells what was typed so far, found by the level's
// word path search (neighbours for the snake kinds, a straight line in word search), keeping
// the tiles already chosen where a path allows it. Backspace takes the last letter back, Enter
// checks the word as a release does, and Escape clears a typed selection before it is the back
// key. The path is traced through LetterController, so keyboard and pointer follow one set of
// rules; letters no path takes are refused.
#include <optional>
#include <string>
#include <vector>

#include "puzzle/grid_pos.h"
#include "ui/game_behaviour.h"

namespace lex {

class KeyboardTracing : public engine::ComponentOf<KeyboardTracing, GameBehaviour> {
 public:
  std::string KindName() const override { return "KeyboardTracing"; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Each is also what the keys do; false when the board does not take it now.
  static bool TypeLetters(const std::string& text);
  static bool EraseLetter();
  static bool Submit();
  // Clears a typed selection; false when there was none.
  static bool Clear();

 private:
  static bool Accepting();
  static bool TypeLetter(const std::string& letter);
  // The path that spells `letters`, starting with `keep` where one does, or nothing.
  static std::optional<std::vector<GridPos>> PathFor(const std::vector<std::string>& letters,
                                                     const std::vector<GridPos>& keep);
  static void Trace(const std::vector<GridPos>& path, std::size_t from);
  // The typed letters still describe the selection (a touch may have replaced it).
  static bool SelectionIsTyped();

  static inline std::vector<std::string> typed_;
};

}  // namespace lex
