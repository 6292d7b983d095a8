// FeedbackPalette: the colours that tell the player how an answer went (right, almost, wrong)
// and which tiles are chosen. The usual palette is the game's warm one; the colour-blind-safe
// palette is one whose colours stay apart under protanopia, deuteranopia and tritanopia
// alike. With the colour-blind-safe option the feedback also carries a shape: a tick on a
// right word, a cross on a wrong one, an "about equal" in the title of the almost dialog, a rim
// and corner dot on each chosen tile.
#pragma once

#include "engine/math.h"

namespace lex {

enum class Feedback { Right, Almost, Wrong, Selected };

class FeedbackPalette {
 public:
  FeedbackPalette() = delete;
  static engine::Color Of(Feedback kind, bool colourBlindSafe);
  // Of the options in force.
  static engine::Color Of(Feedback kind);
  // The mark of an outcome with the colour-blind-safe option: "✓", "≈" or "✗"; nothing for a
  // chosen tile.
  static const char* Mark(Feedback kind);
};

}  // namespace lex
