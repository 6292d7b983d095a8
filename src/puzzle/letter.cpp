/*
 * Turns touches on a tile into calls on the letter controller, and fills and sizes the tile's own
 * parts. A press starts a trace, entering a tile extends it only while a trace is running, and a
 * release hands the whole trace over to be checked. The component sits on the touch area, so the
 * tile's other parts are looked up from there before text or layout is set.
 */
#include "puzzle/letter.h"

#include "engine/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "puzzle/letter_controller.h"

namespace lex {

namespace {

// Insets of the touch area inside a tile of the snake kinds, so that a diagonal slide between
// two tiles does not catch their neighbour.
constexpr float kSmallTileInset = 20;
constexpr float kLargeTileInset = 30;
constexpr float kLargeTile = 150;
// The letter's height as a share of the tile's side.
constexpr float kLetterHeight = 0.62f;

}  // namespace

// The parts are reached upwards: the touch area's parent is letterData and its grandparent the
// tile root. A missing part leaves its reference null. SetLetterData runs this again, so it does
// not depend on Awake having run.
void Letter::FindParts() {
  interactableArea = Object();
  letterData = Object()->Parent();
  letterObj = letterData ? letterData->Parent() : nullptr;
  letterTextObj = letterData ? letterData->Find("letterText") : nullptr;
  letterPosition = letterObj ? letterObj->Find("letterPosition") : nullptr;
}

Letter* Letter::OfTile(const engine::SceneObject* tile) {
  engine::SceneObject* area = tile ? tile->Find("letterData/interactableArea") : nullptr;
  return area ? area->GetComponent<Letter>() : nullptr;
}

// Letter and position are read back from the text components where these exist, so the fields
// match what the tile holds. The position must be two numbers such as "3,5", which gives {3, 5};
// std::stoi throws on text that is no number.
void Letter::SetLetterData(const std::string& letterText, const std::string& letterPosText) {
  FindParts();
  TextUtils::SetText(letterTextObj.get(), letterText);
  TextUtils::SetText(letterPosition.get(), letterPosText);
  auto* text = letterTextObj ? letterTextObj->GetComponent<engine::Text>() : nullptr;
  auto* position = letterPosition ? letterPosition->GetComponent<engine::Text>() : nullptr;
  letter = text ? text->text : letterText;
  std::string written = position ? position->text : letterPosText;
  size_t comma = written.find(',');
  letterPos = {std::stoi(written.substr(0, comma)), std::stoi(written.substr(comma + 1))};
}

// Does nothing until the parts are found. Outside word search a letterSize of 120 takes the inset
// 20, and one of exactly 150 takes 30; the font size for 100 is 62.
void Letter::SetLetterLayout(bool isWordsearch, float letterSize) {
  if (!letterObj || !interactableArea || !letterData) return;
  letterObj->Layout().pivot = {0.5f, 0.5f};
  float inset = isWordsearch ? 0 : (letterSize < kLargeTile ? kSmallTileInset : kLargeTileInset);
  interactableArea->Layout().SetOffsets({inset, inset}, {-inset, -inset});
  if (auto* image = letterData->GetComponent<engine::Image>()) {
    const engine::Sprite& sprite = isWordsearch ? letter_bg_1 : letter_bg_0;
    if (sprite) image->sprite = sprite;
  }
  if (auto* text = letterTextObj ? letterTextObj->GetComponent<engine::Text>() : nullptr) {
    text->fontSize = letterSize * kLetterHeight;
    // LetterController::SetLetterColor leaves the text colour of word-search tiles alone, so the
    // white set here stays through a trace.
    if (isWordsearch) text->color = engine::Color::White();
  }
}

uint32_t Letter::PointerEvents() const {
  return engine::kPointerDown | engine::kPointerUp | engine::kPointerEnter | engine::kPointerExit;
}

void Letter::OnPointerDown(engine::PointerEvent&) {
  UIAnimationUtility::ShrinkObj(letterObj.get());
  if (LetterController::instance) LetterController::instance->SelectingLetters(true, letter, letterPos, letterObj.get());
}

void Letter::OnPointerEnter(engine::PointerEvent&) {
  // Without this test, a pointer passing over the board with no press would select tiles.
  if (!LetterController::isSelectingLetters) return;
  UIAnimationUtility::ShrinkObj(letterObj.get());
  if (LetterController::instance) LetterController::instance->SelectingLetters(false, letter, letterPos, letterObj.get());
}

void Letter::OnPointerExit(engine::PointerEvent&) { UIAnimationUtility::GrowToFullSize(letterObj.get()); }

void Letter::OnPointerUp(engine::PointerEvent&) {
  UIAnimationUtility::GrowToFullSize(letterObj.get());
  if (LetterController::instance) LetterController::instance->LettersMouseUp(letterPos);
}

}  // namespace lex
