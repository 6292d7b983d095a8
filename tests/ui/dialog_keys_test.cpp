// The keyboard in dialogs: Tab and the arrows move a visible focus through the newest dialog's
// buttons, Enter taps the focused one, and a dialog of one button takes Enter at once.
#include "engine/input.h"
#include "engine/ui/button.h"
#include "ui/dialog_controller.h"
#include "ui/dialog_keys.h"
#include "ui_fixture.h"

using namespace lex;
using engine::Key;
using engine::SceneObject;

namespace {

class DialogKeysTest : public ui_testing::UiTest {
 protected:
  DialogKeysTest() { MakeUi(); }
  DialogKeys& keys() { return *game.Find("UIServices")->GetComponent<DialogKeys>(); }
  void Press(Key key) {
    if (key == Key::Return) game.runtime.Input().ReturnKey();
    else game.runtime.Input().NavigationKey(key);
    game.Frames(1);
  }
  SceneObject* Focused() { return keys().Focused() ? keys().Focused()->Object() : nullptr; }
  SceneObject* Ring() { return Focused() ? Focused()->Find("focus_ring") : nullptr; }
  SceneObject* Newest(const std::string& name) {
    SceneObject* canvas = DialogController::instance->dialogCanvas.get();
    for (int i = canvas->ChildCount() - 1; i >= 0; --i)
      if (canvas->Child(i)->Name() == name) return canvas->Child(i);
    return nullptr;
  }
};

}  // namespace

TEST_F(DialogKeysTest, TabAndArrowsMoveTheFocusAndEnterTapsTheFocusedButton) {
  int green = 0, red = 0;
  DialogController::instance->GeneralDialog("t", "d", false, [&] { ++green; }, [&] { ++red; }, "Yes", "No");
  game.Seconds(0.5);
  SceneObject* dialog = Newest("general_dialog");
  ASSERT_NE(dialog, nullptr);
  const std::vector<engine::Button*> buttons = DialogKeys::ButtonsOfNewestDialog();
  ASSERT_GE(buttons.size(), 2u);

  Press(Key::Return);  // two buttons: the first Enter only shows where the next one goes
  EXPECT_EQ(green + red, 0);
  EXPECT_EQ(Focused(), buttons.front()->Object());
  ASSERT_NE(Ring(), nullptr);
  EXPECT_TRUE(Ring()->ActiveInHierarchy());

  Press(Key::Tab);
  EXPECT_EQ(Focused(), buttons[1]->Object());
  Press(Key::BackTab);
  EXPECT_EQ(Focused(), buttons.front()->Object());
  const bool firstIsLeft = buttons[0]->Object()->Position().x < buttons[1]->Object()->Position().x;
  Press(firstIsLeft ? Key::Right : Key::Left);
  EXPECT_EQ(Focused(), buttons[1]->Object());
  Press(Key::Up);  // nothing above it: the focus stays
  EXPECT_EQ(Focused(), buttons[1]->Object());

  const bool greenFocused = Focused() == dialog->Find("buttons/green_button");
  Press(Key::Return);
  EXPECT_EQ(green, greenFocused ? 1 : 0);
  EXPECT_EQ(red, greenFocused ? 0 : 1);
  game.Seconds(0.6);
  EXPECT_EQ(Focused(), nullptr);
}

TEST_F(DialogKeysTest, ADialogOfOneButtonTakesEnterAtOnceAndNoDialogTakesNoKey) {
  EXPECT_FALSE(keys().MoveFocus(Key::Tab));
  EXPECT_FALSE(keys().PressFocused());
  int green = 0;
  DialogController::instance->GeneralDialog("t", "d", false, [&] { ++green; });
  game.Seconds(0.5);
  Press(Key::Return);
  EXPECT_EQ(green, 1);
}
