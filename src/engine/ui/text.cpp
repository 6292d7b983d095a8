#include "engine/ui/text.h"

#include "engine/runtime.h"
#include "engine/text_measurer.h"

namespace engine {

Vec2 Text::PreferredSize(float width) const {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return {0, 0};
  return runtime->Measurer().Measure(text, TextStyle{fontSize, bold, lineSpacing}, wrap ? width : 0);
}

}  // namespace engine
