// Comfort: the comfort and access options in force (text size, look, colour-blind-safe
// feedback, reduced motion, music and effects volumes, the left-handed bottom bar) and the news
// that they changed. The player's settings decide them (player/comfort_settings.h); drawing,
// animations, sound and the board read them here, so none of those needs to know where the
// choice is kept. Applying takes effect at once: no restart, no screen reload.
#pragma once

#include <optional>
#include <string_view>

#include "engine/event.h"

namespace lex {

enum class TextSize { Normal, Large, Larger };
enum class Look { Light, Dark, Contrast };

struct ComfortOptions {
  TextSize textSize = TextSize::Normal;
  Look look = Look::Light;
  bool colourBlindSafe = false;
  bool reducedMotion = false;
  int musicVolume = 100;    // 0 to 100
  int effectsVolume = 100;  // 0 to 100
  bool leftHanded = false;
  bool operator==(const ComfortOptions&) const = default;
};

class Comfort {
 public:
  Comfort() = delete;
  static const ComfortOptions& Current() { return current_; }
  // Puts `options` in force: the runtime's text scale and palette and the sound player's volumes follow at
  // once, then every listener of `changed` hears them (looks, the board's bar, feedback).
  static void Apply(const ComfortOptions& options);
  static bool ReducedMotion() { return current_.reducedMotion; }

  // How much larger than normal each text size draws every text.
  static float TextScale(TextSize size);

  static inline engine::Event<const ComfortOptions&> changed;

 private:
  static inline ComfortOptions current_;
};

// The names the settings are written with: "normal", "large", "larger"; "light", "dark",
// "contrast". Nothing for any other name.
const char* NameOf(TextSize size);
const char* NameOf(Look look);
std::optional<TextSize> TextSizeNamed(std::string_view name);
std::optional<Look> LookNamed(std::string_view name);

}  // namespace lex
