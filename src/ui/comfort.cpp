/*
 * Puts a set of comfort options in force and turns option values into the numbers and names used
 * elsewhere. Apply stores the options first and fires the event last, so a listener that reads
 * Comfort::Current() already sees the new values. The lookups by name compare against NameOf, so
 * writing and reading share one spelling.
 */
#include "ui/comfort.h"

#include <algorithm>

#include "engine/runtime.h"
#include "platform/sound_player.h"
#include "ui/look_palette.h"

namespace lex {

namespace {
// Clamped because the options are plain ints: 150 gives 1.0, -5 gives 0.0 and 40 gives 0.4.
float Volume(int percent) { return static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f; }
}  // namespace

void Comfort::Apply(const ComfortOptions& options) {
  current_ = options;
  // Without a runtime only the scale and palette are skipped; the volumes and the event still
  // follow.
  if (engine::Runtime* runtime = engine::Runtime::Current()) {
    runtime->SetTextScale(TextScale(options.textSize));
    runtime->SetPalette(LookPalette::For(options.look));
  }
  platform::Sound::Get().SetVolumes(Volume(options.musicVolume), Volume(options.effectsVolume));
  changed.Invoke(current_);
}

float Comfort::TextScale(TextSize size) {
  switch (size) {
    case TextSize::Large: return 1.15f;
    case TextSize::Larger: return 1.3f;
    case TextSize::Normal: break;
  }
  return 1.0f;
}

const char* NameOf(TextSize size) {
  switch (size) {
    case TextSize::Large: return "large";
    case TextSize::Larger: return "larger";
    case TextSize::Normal: break;
  }
  return "normal";
}

const char* NameOf(Look look) {
  switch (look) {
    case Look::Dark: return "dark";
    case Look::Contrast: return "contrast";
    case Look::Light: break;
  }
  return "light";
}

std::optional<TextSize> TextSizeNamed(std::string_view name) {
  for (TextSize size : {TextSize::Normal, TextSize::Large, TextSize::Larger})
    if (name == NameOf(size)) return size;
  return std::nullopt;
}

std::optional<Look> LookNamed(std::string_view name) {
  for (Look look : {Look::Light, Look::Dark, Look::Contrast})
    if (name == NameOf(look)) return look;
  return std::nullopt;
}

}  // namespace lex
