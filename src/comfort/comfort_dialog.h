// ComfortDialog: the Comfort page in a dialog of its own, for as long as the options dialog
// does not host it: a card of one row per option (ComfortPage), each tap re-reading every row
// in place so the keyboard focus stays where it was. Opened by F2 on the desktop and by the
// debug hook "comfort_dialog".
#pragma once

namespace engine {
class SceneObject;
}

namespace lex {

class ComfortDialog {
 public:
  ComfortDialog() = delete;
  // Opens the dialog, unless one is open already; answers it (nullptr when it cannot open).
  static engine::SceneObject* Open();
  static void RegisterDebugHook();

  static constexpr const char* TEMPLATE = "comfort/comfort_dialog";
  static constexpr const char* ROW_TEMPLATE = "comfort/comfort_row";
};

}  // namespace lex
