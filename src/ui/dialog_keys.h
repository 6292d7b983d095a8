// DialogKeys: the keyboard in dialogs. Tab and Shift+Tab move the focus through the buttons of
// the newest open dialog in reading order (right to left in a right-to-left edition), the arrows
// move it to the nearest button that way, and Enter taps the focused button (a dialog with one
// button needs no focus first). A ring shows the focused button. The back key stays with the
// screens and dialogs that answer it.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "ui/game_behaviour.h"

namespace engine {
class Button;
enum class Key;
}  // namespace engine

namespace lex {

class DialogKeys : public engine::ComponentOf<DialogKeys, GameBehaviour> {
 public:
  std::string KindName() const override { return "DialogKeys"; }

  void Update() override;

  // What the keys do, for the newest dialog on the dialog canvas; false when there is none.
  bool MoveFocus(engine::Key key);
  bool PressFocused();
  engine::Button* Focused() const { return focused_.get(); }

  // The buttons of the newest open dialog that a tap would reach, in reading order.
  static std::vector<engine::Button*> ButtonsOfNewestDialog();

 private:
  void ShowRing();
  engine::Button* Nearest(const std::vector<engine::Button*>& buttons, engine::Key key) const;

  engine::Ref<engine::Button> focused_;
  engine::Ref<engine::SceneObject> ring_;
};

}  // namespace lex
