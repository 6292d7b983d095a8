/*
 * Ties the kind names used in scene data to the C++ component classes and fills their members from
 * scene fields. RegisterUiComponents is the entry point: it hands the registry each class together
 * with a reader, a named function for long field lists and a lambda for short ones. A reader gets
 * the component and a FieldReader, takes templates, sprites and numbers as return values, and
 * receives scene objects through callbacks that write into the component. Kinds without scene
 * fields are registered with no reader.
 */
#include "ui/ui_components.h"

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "ui/butt_anim.h"
#include "ui/camera_shake.h"
#include "ui/dialog_controller.h"
#include "ui/dialog_keys.h"
#include "ui/portrait_column.h"
#include "ui/localization_manager.h"
#include "ui/localization_ui_text.h"
#include "ui/screen_controller.h"
#include "ui/scroll_list.h"
#include "ui/sprite_fill.h"
#include "ui/transitions_controller.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"

namespace lex {

namespace {

using engine::FieldReader;
using engine::Ref;
using engine::SceneObject;

// The object arrives through a callback instead of a return value, and the lambda holds `out` by
// reference. Pass a member of the component being read, not a local variable, so the target still
// exists whenever the callback runs.
void ReadObject(FieldReader& f, const char* field, Ref<SceneObject>& out) {
  f.Object(field, [&out](SceneObject* o) { out = o; });
}

// A list of templates in which "" leaves a slot empty (a dialog not in this scene).
std::vector<engine::Template> ReadTemplateSlots(FieldReader& f, const char* field) {
  // One slot is pushed per path, whatever became of it, so positions match the scene's list: paths
  // "a", "", "b" give three slots with the middle one empty.
  std::vector<engine::Template> slots;
  for (const std::string& path : f.Strings(field)) {
    engine::Template slot;
    if (!path.empty()) {
      std::string error;
      // Looks the template up through the current runtime's scene loader, so a runtime must be
      // current while fields are read.
      slot = engine::Runtime::Current()->Scenes().Loader().GetTemplate(path, &error);
      // A path that fails to load is reported under its field name, and its empty slot still goes
      // in, so later entries do not shift.
      if (!slot) f.Error(std::string(field) + ": " + error);
    }
    slots.push_back(slot);
  }
  return slots;
}

// `dialogs` goes through ReadTemplateSlots because its entries may be blank; the single templates
// use TemplateField, and dialogs that are objects of the scene use ReadObject.
void ReadDialogController(DialogController& d, FieldReader& f) {
  ReadObject(f, "dialogCanvas", d.dialogCanvas);
  d.dialogs = ReadTemplateSlots(f, "dialogs");
  d.blackPrefab = f.TemplateField("blackPrefab");
  ReadObject(f, "storeDialog", d.storeDialog);
  ReadObject(f, "leaderboardDialog", d.leaderboardDialog);
  ReadObject(f, "letterAppearDialog", d.letterAppearDialog);
  ReadObject(f, "reportDialog", d.reportDialog);
  ReadObject(f, "inviteDialog", d.inviteDialog);
  ReadObject(f, "enlargedImageDialog", d.enlargedImageDialog);
  ReadObject(f, "levelDialog", d.levelDialog);
  ReadObject(f, "levelCompleteDialog", d.levelCompleteDialog);
  d.customDialog = f.TemplateField("customDialog");
  d.upgradeTutorial = f.TemplateField("upgradeTutorial");
  d.calendarDialog = f.TemplateField("calendarDialog");
  d.enlargeImageTutorial = f.TemplateField("enlargeImageTutorial");
  d.wordMeaningCard = f.TemplateField("wordMeaningCard");
  d.promotionDialog = f.TemplateField("promotionDialog");
  d.welcomeDialog = f.TemplateField("welcomeDialog");
  d.optionsDialogRowPrefab = f.TemplateField("optionsDialogRowPrefab");
  d.levelUserRowPrefab = f.TemplateField("levelUserRowPrefab");
  d.largeChestEffect = f.SpriteField("largeChestEffect");
  d.coinsEffects = f.SpriteField("coinsEffects");
  d.videoEffects = f.SpriteField("videoEffects");
  d.spinEffects = f.SpriteField("spinEffects");
  d.warningSprite = f.SpriteField("warningSprite");
  d.welcomeCountriesSprites = f.Sprites("welcomeCountriesSprites");
  d.blueButtSprite = f.SpriteField("blueButtSprite");
  d.yellowButtSprite = f.SpriteField("yellowButtSprite");
  d.userImgDefault = f.SpriteField("userImgDefault");
  d.starFill = f.SpriteField("starFill");
  d.starUnfill = f.SpriteField("starUnfill");
}

void ReadUIAnimationUtility(UIAnimationUtility& u, FieldReader& f) {
  u.numOfCoinContainerPrefab = f.TemplateField("numOfCoinContainerPrefab");
  u.wrongAnimPrefab = f.TemplateField("wrongAnimPrefab");
  u.multiplierContainerPrefab = f.TemplateField("multiplierContainerPrefab");
  u.brainAddPrefab = f.TemplateField("brainAddPrefab");
  u.spinAddPrefab = f.TemplateField("spinAddPrefab");
}

void ReadVFXUI(VFXUI& v, FieldReader& f) {
  v.CoinsAnimPrefab = f.TemplateField("CoinsAnimPrefab");
  v.CoinPoofPrefab = f.TemplateField("CoinPoofPrefab");
  v.FireworkYellow = f.TemplateField("FireworkYellow");
}

void ReadCameraShake(CameraShake& c, FieldReader& f) {
  ReadObject(f, "camTransform", c.camTransform);
  // The member's present value is passed as the fallback, so the class's own initial value stays
  // when the scene leaves the field out.
  c.shakeDuration = f.Float("shakeDuration", c.shakeDuration);
  c.shakeAmount = f.Float("shakeAmount", c.shakeAmount);
  c.decreaseFactor = f.Float("decreaseFactor", c.decreaseFactor);
}

void ReadLocalizationManager(LocalizationManager& l, FieldReader& f) {
  l.currentLanguageID = f.Int("currentLanguageID", l.currentLanguageID);
  // The list is replaced only when the scene names it; otherwise the files the component already
  // has are kept.
  if (f.Has("languageFiles")) l.languageFiles = f.Strings("languageFiles");
}

}  // namespace

// The strings are what scene data is matched against, so renaming one means changing the scenes
// too. For UIAnimationUtility and VFXUI the string also equals KindName().
void RegisterUiComponents(engine::ComponentRegistry& registry) {
  registry.Register<LocalizationManager>("LocalizationManager", ReadLocalizationManager);
  registry.Register<LocalizationUIText>("LocalizationUIText", [](LocalizationUIText& t, FieldReader& f) {
    t.key = f.String("key");
  });
  registry.Register<DialogController>("DialogController", ReadDialogController);
  registry.Register<ScreenController>("ScreenController", [](ScreenController& c, FieldReader& f) {
    f.Objects("screens", [&c](std::vector<SceneObject*> screens) {
      // The list is taken whole or not at all: with a length other than that of `c.screens` no
      // screen is assigned. This also keeps the index below within both lists.
      if (screens.size() != c.screens.size()) return;
      for (size_t i = 0; i < screens.size(); ++i) c.screens[i] = screens[i];
    });
  });
  registry.Register<TransitionsController>("TransitionsController", [](TransitionsController& c, FieldReader& f) {
    ReadObject(f, "black", c.black);
  });
  registry.Register<UIAnimationUtility>("UIAnimationUtility", ReadUIAnimationUtility);
  registry.Register<VFXUI>("VFXUI", ReadVFXUI);
  registry.Register<CameraShake>("CameraShake", ReadCameraShake);
  registry.Register<ButtAnim>("ButtAnim");
  registry.Register<SpriteFill>("SpriteFill");
  registry.Register<PortraitColumn>("PortraitColumn",
                                    [](PortraitColumn& c, FieldReader& f) { c.maxWidth = f.Float("maxWidth", c.maxWidth); });
  registry.Register<DialogKeys>("DialogKeys");
  registry.Register<ScrollList>("ScrollList", [](ScrollList& c, FieldReader& f) {
    ReadObject(f, "content", c.content);
    c.wheelStep = f.Float("wheelStep", c.wheelStep);
  });
}

}  // namespace lex
