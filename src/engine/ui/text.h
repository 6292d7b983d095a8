// Text: a line or paragraph drawn in a UI rectangle (or in the world). The right-to-left flag
// sets the base direction of each line; the drawing side reorders mixed runs itself.
//
// Three kinds exist, tried in this order by the text helpers: a right-to-left-aware UI text
// (which reorders Hebrew itself unless `forceFix` is set), a plain UI text, a world text.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public ComponentOf<Text, Graphic> {
 public:
  static constexpr uint32_t kKindBit = kind::Text;
  enum class Kind { RtlAware, Ui, World };

  Text() { raycastTarget = false; }
  std::string KindName() const override { return "Text"; }

  Kind kind = Kind::Ui;
  std::string text;
  bool isRightToLeft = false;
  bool forceFix = false;        // right-to-left-aware kind: let the caller's flag decide
  float fontSize = 48;
  bool bold = false;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool wrap = true;
  bool bestFit = false;         // shrink (down to minSize) until the text fits its rectangle
  float minSize = 10;
  float lineSpacing = 1;
  // A vertical colour gradient over the glyphs (popup titles); used when `gradient` is set.
  bool gradient = false;
  Color gradientTop = Color::White();
  Color gradientBottom = Color::White();

  // The size it is drawn at: `fontSize` times the runtime's text scale. Best fit shrinks from
  // here down to `minSize`.
  float DrawnFontSize() const;
  // Size the text would like at this width (0 = unbounded), measured by the runtime's measurer.
  Vec2 PreferredSize(float width) const;
  // The size it is drawn at in a box of `box`: DrawnFontSize, or with best fit the largest
  // whole size down to `minSize` at which it fits the box.
  float FittedFontSize(Vec2 box) const;
};

}  // namespace engine
