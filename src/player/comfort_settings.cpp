/*
 * Settles which comfort options apply. Presets reads the defaults that the platform settings
 * supply as JSON, and InForce puts the player's own choices over them and the built-in defaults
 * beneath. Values that can't be used are cleared or reset with a warning, so the next layer takes
 * their place.
 */
#include "player/comfort_settings.h"

#include <nlohmann/json.hpp>

#include "backend/json_form_impl.h"
#include "engine/log.h"
#include "platform/settings.h"

namespace lex {

namespace {

constexpr const char* kTag = "Comfort";

// Tries the choice, then the preset. A name that the lookup function doesn't know counts as unset,
// so an unknown choice still lets a valid preset through.
template <class T>
T ChoiceOr(const std::optional<std::string>& choice, const std::optional<std::string>& preset, T fallback,
           std::optional<T> (*named)(std::string_view)) {
  for (const std::optional<std::string>* name : {&choice, &preset})
    if (*name)
      if (std::optional<T> value = named(**name)) return *value;
  return fallback;
}

// Only an unset choice falls through: an explicit false beats a preset of true.
bool FlagOr(std::optional<bool> choice, std::optional<bool> preset, bool fallback) {
  return choice.value_or(preset.value_or(fallback));
}

// Clears the name in place, so that InForce later falls through to the next layer.
template <class T>
void DropUnknownName(std::optional<std::string>& name, const char* what, std::optional<T> (*named)(std::string_view)) {
  if (!name || named(*name)) return;
  engine::LogWarning(kTag, std::string("unknown ") + what + " \"" + *name + "\": the default is used");
  name.reset();
}

// Both ends are valid: 0 and 100 stay, while -1 and 101 become 100.
void DropOutOfRange(std::int32_t& volume, const char* what) {
  if (volume >= 0 && volume <= 100) return;
  engine::LogWarning(kTag, std::string(what) + " " + std::to_string(volume) + " is not 0 to 100: the default is used");
  volume = 100;
}

// A missing key is normal and stays quiet; a value of the wrong type is logged and then treated as
// missing.
std::optional<std::string> PresetName(const nlohmann::json& presets, const char* key) {
  auto it = presets.find(key);
  if (it == presets.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  engine::LogWarning(kTag, std::string("the preset ") + key + " must be a name; it is left out");
  return std::nullopt;
}

// Nothing is converted: 1 or "true" in the JSON is not taken as a flag.
std::optional<bool> PresetFlag(const nlohmann::json& presets, const char* key) {
  auto it = presets.find(key);
  if (it == presets.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  engine::LogWarning(kTag, std::string("the preset ") + key + " must be true or false; it is left out");
  return std::nullopt;
}

}  // namespace

// The freshly built options supply the last fallback. Volumes and leftHanded come from this record
// alone, so presets have no say in them.
ComfortOptions ComfortSettings::InForce(const ComfortSettings& presets) const {
  ComfortOptions options;
  options.textSize = ChoiceOr(textSize, presets.textSize, options.textSize, &TextSizeNamed);
  options.look = ChoiceOr(look, presets.look, options.look, &LookNamed);
  options.colourBlindSafe = FlagOr(colourBlindSafe, presets.colourBlindSafe, options.colourBlindSafe);
  options.reducedMotion = FlagOr(reducedMotion, presets.reducedMotion, options.reducedMotion);
  options.musicVolume = musicVolume;
  options.effectsVolume = effectsVolume;
  options.leftHanded = leftHanded;
  return options;
}

void ComfortSettings::DropUnknownValues() {
  DropUnknownName(textSize, "text size", &TextSizeNamed);
  DropUnknownName(look, "look", &LookNamed);
  DropOutOfRange(musicVolume, "the music volume");
  DropOutOfRange(effectsVolume, "the effects volume");
}

ComfortSettings ComfortSettings::Presets() {
  ComfortSettings presets;
  const std::string text = platform::Settings::Current().String("comfort");
  if (text.empty()) return presets;
  // With exceptions turned off, malformed text gives a discarded value. That is no object either,
  // so the check below covers both cases.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    engine::LogWarning(kTag, "the settings' comfort must be an object; its presets are left out");
    return presets;
  }
  presets.textSize = PresetName(json, "textSize");
  presets.look = PresetName(json, "look");
  presets.colourBlindSafe = PresetFlag(json, "colourBlindSafe");
  presets.reducedMotion = PresetFlag(json, "reducedMotion");
  // Clears unknown preset names before anyone uses them. The volumes are not read from the JSON
  // and keep their initial values.
  presets.DropUnknownValues();
  return presets;
}

}  // namespace lex

LEX_JSON_FORM(lex::ComfortSettings);
