// ComfortSettings: the player's own choices of the comfort options, kept in the local settings
// record under "Comfort". Text size, look, colour-blind-safe feedback and reduced motion stay
// empty until the player chooses them; till then the preset of the desktop settings file
// (`comfort` in settings.json, for tests and screenshots) or the default stands in, so a preset
// applies until the player chooses otherwise. The volumes and the left-handed bar are plain
// values. A record from a version without these fields reads with their defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/comfort.h"

namespace lex {

struct ComfortSettings {
  static constexpr const char* kRecordName = "ComfortSettings";
  static ComfortSettings ForReading() { return {}; }

  std::optional<std::string> textSize;  // "normal", "large", "larger"
  std::optional<std::string> look;      // "light", "dark", "contrast"
  std::optional<bool> colourBlindSafe;
  std::optional<bool> reducedMotion;
  std::int32_t musicVolume = 100;       // 0 to 100
  std::int32_t effectsVolume = 100;
  bool leftHanded = false;

  // What is in force: each choice, else its preset, else the default.
  ComfortOptions InForce(const ComfortSettings& presets) const;
  // A name no version knows reads as no choice, a volume outside 0 to 100 as the default; each
  // with one log line.
  void DropUnknownValues();
  // The presets of the process's settings (`comfort`: textSize, look, colourBlindSafe,
  // reducedMotion); what it cannot use it drops with one log line each.
  static ComfortSettings Presets();

  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("TextSize", self.textSize);
    v.Field("Look", self.look);
    v.Field("ColourBlindSafe", self.colourBlindSafe);
    v.Field("ReducedMotion", self.reducedMotion);
    v.Field("MusicVolume", self.musicVolume);
    v.Field("EffectsVolume", self.effectsVolume);
    v.Field("LeftHanded", self.leftHanded);
  }
  bool IsSound() const { return true; }
};

}  // namespace lex
