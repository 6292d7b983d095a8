/*
 * Measures text through the current runtime, at the font size already multiplied by its text
 * scale. Without a runtime there is no measurer: the preferred size is zero and the drawn size
 * stays unfitted.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "engine/text_measurer.h"

namespace engine {

float Text::DrawnFontSize() const {
  Runtime* runtime = Runtime::Current();
  return runtime ? fontSize * runtime->TextScale() : fontSize;
}

Vec2 Text::PreferredSize(float width) const {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return {0, 0};
  return runtime->Measurer().Measure(text, TextStyle{DrawnFontSize(), bold, lineSpacing}, wrap ? width : 0);
}

float Text::FittedFontSize(Vec2 box) const {
  const float drawn = DrawnFontSize();
  Runtime* runtime = Runtime::Current();
  if (!bestFit || !runtime) return drawn;
  TextStyle style{drawn, bold, lineSpacing};
  auto fits = [&](float size) {
    style.fontSize = size;
    Vec2 measured = runtime->Measurer().Measure(text, style, wrap ? box.x : 0);
    return measured.x <= box.x + 0.5f && measured.y <= box.y + 0.5f;
  };
  // The drawn size is tried first because it may be fractional; the search below covers whole
  // sizes only.
  if (fits(drawn)) return drawn;
  int low = std::max(1, static_cast<int>(std::ceil(minSize))), high = static_cast<int>(std::floor(drawn));
  // Stays the result when no size fits, so the text can still overflow its box.
  float best = static_cast<float>(low);
  while (low <= high) {
    // From 10 to 48 the first try is 29; if it fits, the search goes on in 30 to 48.
    int middle = (low + high) / 2;
    if (fits(static_cast<float>(middle))) {
      best = static_cast<float>(middle);
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return best;
}

}  // namespace engine
