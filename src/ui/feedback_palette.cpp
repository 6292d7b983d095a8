/*
 * Maps an outcome to a colour and to a text mark by plain lookup, with no state of its own. The
 * one-argument Of reads the colour-blind option at each call, so a changed option applies from the
 * next lookup.
 */
#include "ui/feedback_palette.h"

#include "ui/comfort.h"

namespace lex {

namespace {

// Splits red, green and blue bytes into opaque channels from 0 to 1: 0x82C526 becomes 130/255,
// 197/255 and 38/255.
constexpr engine::Color Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

}  // namespace

engine::Color FeedbackPalette::Of(Feedback kind, bool colourBlindSafe) {
  switch (kind) {
    case Feedback::Right: return Hex(colourBlindSafe ? 0x56B4E9 : 0x82C526);
    case Feedback::Almost: return Hex(colourBlindSafe ? 0xF0E442 : 0xFFDE4F);
    case Feedback::Wrong: return Hex(colourBlindSafe ? 0xFF7A9C : 0xCA2800);
    case Feedback::Selected: break;
  }
  return Hex(colourBlindSafe ? 0x1A1A1A : 0x4F8BA8);
}

engine::Color FeedbackPalette::Of(Feedback kind) { return Of(kind, Comfort::Current().colourBlindSafe); }

const char* FeedbackPalette::Mark(Feedback kind) {
  switch (kind) {
    case Feedback::Right: return "✓";
    case Feedback::Wrong: return "✗";
    case Feedback::Almost: return "≈";  // the right word over other tiles
    case Feedback::Selected: break;
  }
  return "";
}

}  // namespace lex
