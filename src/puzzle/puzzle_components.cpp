/*
 * Binds component kind names to the C++ types behind them, and says which fields a scene or
 * template file may set on each. Each registration pairs a name with a type and, where the kind
 * has settings, a lambda that copies values from the field reader into the component. Object
 * references go through small setters, while templates, sprites, numbers and strings are assigned
 * directly. The key strings are the contract with the files, so renaming one means changing the
 * files that use it.
 */
#include "puzzle/puzzle_components.h"

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "puzzle/board_action.h"
#include "puzzle/board_ui.h"
#include "puzzle/clue_controller.h"
#include "puzzle/keyboard_tracing.h"
#include "puzzle/left_handed_bar.h"
#include "puzzle/letter.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "puzzle/puzzle_debug_hooks.h"
#include "puzzle/tutorial_controller.h"

namespace lex {

namespace {

// The returned setter keeps a reference to the field, not a copy, so it must not be called once
// the component holding that field is gone.
auto ObjectInto(engine::Ref<engine::SceneObject>& field) {
  return [&field](engine::SceneObject* object) { field = object; };
}

}  // namespace

void RegisterPuzzleComponents(engine::ComponentRegistry& registry) {
  registry.Register<BoardUI>("BoardUI", [](BoardUI& c, engine::FieldReader& f) {
    f.Object("boardCanvas", ObjectInto(c.boardCanvas));
    f.Objects("boardItems", [&c](std::vector<engine::SceneObject*> items) {
      // The loop stops at the shorter of the two lists: surplus items are ignored, and slots
      // without an item keep what they had.
      for (size_t i = 0; i < items.size() && i < c.boardItems.size(); ++i) c.boardItems[i] = items[i];
    });
    f.Object("background", ObjectInto(c.background));
    f.Object("timeLeftText", ObjectInto(c.timeLeftText));
    c.letterPrefab = f.TemplateField("letterPrefab");
    c.wordFillPrefab = f.TemplateField("wordFillPrefab");
    c.boardBG = f.SpriteField("boardBG");
    c.boardGoldBG = f.SpriteField("boardGoldBG");
    c.fillBG = f.SpriteField("fillBG");
    c.fillGoldBG = f.SpriteField("fillGoldBG");
    c.fillDoneBG = f.SpriteField("fillDoneBG");
    c.fillDoneGoldBG = f.SpriteField("fillDoneGoldBG");
    c.frameBG = f.SpriteField("frameBG");
    c.frameGoldBG = f.SpriteField("frameGoldBG");
    c.pictureFrameBG = f.SpriteField("pictureFrameBG");
    c.pictureFrameGoldBG = f.SpriteField("pictureFrameGoldBG");
  });
  registry.Register<Letter>("Letter", [](Letter& c, engine::FieldReader& f) {
    c.letter_bg_0 = f.SpriteField("letter_bg_0");
    c.letter_hole = f.SpriteField("letter_hole");
    c.letter_bg_1 = f.SpriteField("letter_bg_1");
  });
  registry.Register<LetterController>("LetterController", [](LetterController& c, engine::FieldReader& f) {
    c.wordSearchLinePrefab = f.TemplateField("wordSearchLinePrefab");
  });
  // Kinds registered without a lambda take no settings from the files here.
  registry.Register<KeyboardTracing>("KeyboardTracing");
  registry.Register<LeftHandedBar>("LeftHandedBar");
  registry.Register<ClueController>("ClueController");
  registry.Register<TutorialController>("TutorialController", [](TutorialController& c, engine::FieldReader& f) {
    f.Object("tutorialCanvas", ObjectInto(c.tutorialCanvas));
    f.Object("blackScreen", ObjectInto(c.blackScreen));
    f.Object("maskObj", ObjectInto(c.maskObj));
    f.Object("pointer", ObjectInto(c.pointer));
    // The member's present value is passed along as the fallback, so the default stays in the
    // class and is not repeated here.
    c.WAIT_TIME = f.Float("WAIT_TIME", c.WAIT_TIME);
  });
  registry.Register<LevelController>("LevelController", [](LevelController& c, engine::FieldReader& f) {
    c.calculateTotalCoinsUntilLevel = f.Int("calculateTotalCoinsUntilLevel", c.calculateTotalCoinsUntilLevel);
  });
  registry.Register<BoardAction>("BoardAction", [](BoardAction& c, engine::FieldReader& f) {
    c.action = f.String("action");
  });
  RegisterPuzzleDebugHooks();
}

}  // namespace lex
