// Typing, backspace, pasting and the back key, from SDL events and from scripts, into the
// focused input field.
#include <gtest/gtest.h>

#include "desktop/draw_target.h"
#include "desktop/input_translator.h"
#include "desktop/script_runner.h"
#include "desktop_fixture.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/ui/input_field.h"
#include "platform/system_services.h"

using namespace desktop_testing;

namespace {

// The text component is named by its full path, which starts at the fixture's canvas "C".
const char* kField = R"({"name": "field", "rect": {"anchor": [0.5, 0.5], "size": [600, 120]},
    "components": [{"type": "Image", "color": "#FFFFFF"}, {"type": "InputField", "textComponent": "C/field/text"}],
    "children": [{"name": "text", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                  "components": [{"type": "Text", "fontSize": 48, "color": "#000000", "rightToLeft": true}]}]})";

}  // namespace

TEST(Input, ScriptsTypeIntoTheTappedField) {
  SceneFixture scene(kField);
  ASSERT_TRUE(scene.Started());
  desktop::ScriptRunner runner(scene.App(), "type.txt");
  // The tap gives the field its focus before anything is typed. Backspace takes off the whole last
  // letter, which is two bytes in UTF-8, and the unquoted "2 x" is typed with its space. The two
  // expectations compare the field's value and the text object that shows it; an empty result
  // means that the script passed.
  EXPECT_EQ(runner.Run("frames 1\ntap C/field\ntype \"שלום עולם\"\nkey backspace\ntype 2 x\n"
                       "expect C/field text \"שלום עול2 x\"\nexpect C/field/text text \"שלום עול2 x\""),
            "");
}

TEST(Input, KeysTextAndPasteReachTheFocusedField) {
  SceneFixture scene(kField);
  ASSERT_TRUE(scene.Started());
  engine::Runtime& runtime = scene.App().GameRuntime();
  auto* field = scene.Find("C/field")->GetComponent<engine::InputField>();
  scene.App().RunFrame();
  field->Focus();
  std::string error;
  auto target = desktop::DrawTarget::OpenHeadless(64, 64, error);
  ASSERT_TRUE(target) << error;
  // Events are handed straight to this translator, which feeds the scene's runtime, so the test
  // does not depend on SDL's event queue.
  desktop::InputTranslator translator(runtime, *target);
  platform::ClipboardService::Get().SetText("abc\n");

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "שלום");
  SDL_Event backspace{};
  backspace.type = SDL_KEYDOWN;
  backspace.key.keysym.sym = SDLK_BACKSPACE;
  // The other key events start as copies of the backspace press and change the key; paste also
  // sets the left Ctrl modifier.
  SDL_Event paste = backspace;
  paste.key.keysym.sym = SDLK_v;
  paste.key.keysym.mod = KMOD_LCTRL;
  SDL_Event escape = backspace;
  escape.key.keysym.sym = SDLK_ESCAPE;
  SDL_Event plainKey = backspace;
  plainKey.key.keysym.sym = SDLK_a;
  // The order makes the expected text: four letters arrive, backspace leaves three, and the paste
  // adds "abc" after them.
  for (const SDL_Event& event : {text, backspace, paste, escape}) EXPECT_TRUE(translator.Handle(event));
  EXPECT_FALSE(translator.Handle(plainKey)) << "letters arrive as text input, not as keys";
  bool backSeen = false;
  // The back key is read inside the frame's callback, while the frame that receives the press is
  // running.
  runtime.AdvanceFrame(1.0 / 60, [&] { backSeen = runtime.Input().BackPressed(); });
  EXPECT_EQ(field->text, "שלוabc") << "the pasted line break is dropped";
  EXPECT_TRUE(backSeen);
}
