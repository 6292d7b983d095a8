// The shared small UI animations: scale-in and shrink-away of dialogs and objects, fades, the
// press bounce, the looping tutorial pointer, the text swap, counting numbers, the "+N" label,
// the floating message, the "in a row" multiplier banner and one-shot particle effects.
//
// Every animation is a tween sequence on the default ease, owned by its object (it stops when
// the object goes). With reduced motion (Comfort) the pops, shrinks and the floating message
// become short fades in place, the bounces and particle effects are left out. The animations that copy a template (the "+N" label, the floating message,
// the multiplier banner) need the scene instance and its templates; the others are static.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/game_behaviour.h"
#include "engine/math.h"
#include "ui/feedback_palette.h"
#include "engine/step.h"
#include "engine/template.h"

namespace lex {

class UIAnimationUtility : public engine::ComponentOf<UIAnimationUtility, GameBehaviour>,
                           public SingleInstance<UIAnimationUtility> {
 public:
  std::string KindName() const override { return "UIAnimationUtility"; }

  engine::Template numOfCoinContainerPrefab;   // the "+N" label: "num_of_coins_anim/coins_text"
  engine::Template wrongAnimPrefab;            // floating message: "title", "text", a canvas group
  engine::Template multiplierContainerPrefab;  // world canvas: "multiplier_anim/multiplier_title", ".../multiplier_in_row"
  engine::Template brainAddPrefab;             // brain fly-in picture
  engine::Template spinAddPrefab;              // spin fly-in picture
  static inline engine::Vec3 textStartPos{0, 0, 0};

  void Awake() override { RegisterInstance(this); }

  // With `startFromZero` scale 0 at once; activate; scale to `toValue` over `time`, then to 1
  // over half of it, then `callback`. With `startAtPos` it starts there and moves back to its
  // place while growing.
  // How long a fade that stands in for motion lasts.
  static constexpr float CALM_FADE_TIME = 0.15f;

  static void ScaleAppear(engine::SceneObject* obj, float toValue = 1.2f, float time = 0.3f, bool startFromZero = true,
                          std::function<void()> callback = nullptr,
                          std::optional<engine::Vec3> startAtPos = std::nullopt);
  // Nothing while the object is tweening. A bump by `addToScale` and back; a killed bump
  // leaves the scale at `startScale`.
  static void ScaleAppearByVal(engine::SceneObject* obj, engine::Vec3 startScale, float addToScale = 0.2f,
                               float time = 0.3f, std::function<void()> callback = nullptr);
  static void ShrinkObj(engine::SceneObject* obj);
  static void GrowToFullSize(engine::SceneObject* obj);
  static void PressAnim(engine::SceneObject* obj);
  static void ShrinkAndDisappear(engine::SceneObject* obj, float time = 0.3f);
  // Grow to 1.2 over `time`, shrink to 0 over `time` / 1.5, `callback`, then destroy (or hide).
  static void ShrinkAndDestory(engine::SceneObject* obj, float time = 0.5f, std::function<void()> callback = nullptr,
                               bool toDestroy = true);
  // The alpha of the object's image: to `toValue`, or to 1 / 0 when it is -1.
  static void Fade(engine::SceneObject* obj, bool toAppear, float toValue = -1, float time = 0.3f,
                   bool startFromZeroOrOne = true, bool destroyOnEnd = false, std::function<void()> callback = nullptr);
  static void SetColor(engine::SceneObject* obj, engine::Color toColor, float time);
  // An endless back-and-forth move (or, without moving, a pulse to 1.3 and back).
  static void TutorialClickAnim(engine::SceneObject* obj, engine::Vec3 startPos, engine::Vec3 endPos,
                                float duration = 1.0f, bool isLocal = false, bool shouldMove = true);
  // A copy of a particle template under `toObject`, destroyed after its particle duration.
  static engine::SceneObject* AddUIPrefabAnim(engine::SceneObject* toObject, const engine::Template& prefab,
                                              std::optional<engine::Vec3> customPos = std::nullopt,
                                              float scaleTo = -1);
  // The text leaves upwards and the new one comes in from below (right-to-left-aware UI texts).
  static void TextAddEffect(engine::SceneObject* textObj, const std::string& text);
  static void TextAddEffect3D(engine::SceneObject* textObj, const std::string& text,
                              std::optional<engine::Vec3> customStartPos = std::nullopt);
  // Counts the shown integer to `slideTo`, one step a frame.
  static engine::Step SlidingNumbersIE(engine::Ref<engine::SceneObject> textObj, int slideTo);
  // The step size of SlidingNumbersIE for a remaining distance.
  static int SlideStep(int remaining);
  // The vertical gradient of a floating message's title.
  static void ColorPopupTitle(engine::SceneObject* titleObj, bool isError);
  // A floating message stands this far above the finger and floats up by POPUP_FLOAT.
  static constexpr float POPUP_RISE = 2.15f;
  static constexpr float POPUP_FLOAT = 1.35f;
  // Moves a floating message to the touch point raised by POPUP_RISE, at z 0.
  static void PlaceAtPointer(engine::SceneObject* popup);
  // Where floating messages may stand, in world units, while a screen wants them kept off its
  // own texts (the board keeps them over its grid, off the question and the word slots).
  // Unset, or answering nothing, they go where they are put.
  static inline std::function<std::optional<engine::Rect>()> popupArea;
  // Moves a floating message, its rise included, inside `popupArea`; with `centre`, to the
  // area's middle.
  static void KeepInPopupArea(engine::SceneObject* popup, bool centre);

  // The "+N" label beside a counter, gone after 2 s.
  void NumOfCoinsAnim(engine::SceneObject* textObj, const std::string& coinText);
  // The floating message over the dialog canvas, gone after 2 x TIME; answers it (nullptr when
  // it cannot show).
  engine::SceneObject* PopupText(const std::string& title, const std::string& desc, bool isError, float TIME = 0.5f,
                                 bool byMousePos = false, std::optional<engine::Vec3> customPos = std::nullopt);
  // The floating message of an answered word at the finger: a wrong word's "X"; with the
  // colour-blind-safe option the answer's mark in its feedback colour, for right words too.
  void PopupFeedback(Feedback kind, const std::string& word);
  engine::Step ShowMultiplierAnimIE(int inRow);
};

}  // namespace lex
