/*
 * Turns the comfort options in force into rows of localized text, each with an action that steps
 * its option. Rows reads the current options for the texts; an action goes through Choose, which
 * copies the stored choices, changes one of them and stores the copy. Two sets of values are in
 * play: the options in force decide what is shown and where a step starts, and the stored choices
 * receive the result.
 */
#include "comfort/comfort_page.h"

#include "engine/log.h"
#include "player/common_data.h"
#include "player/settings_prefs.h"
#include "ui/comfort.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

// NextVolume takes one off before dividing by this, so a volume already on a step still moves
// down: 75 gives 74 / 25 * 25 = 50. One between steps drops to the step below: 60 gives 50 too.
// From 25 it reaches 0, and from there 100.
constexpr int kVolumeStep = 25;

std::string Local(const std::string& key) { return TextUtils::GetLocalText(key); }
std::string Row(const char* key, const std::string& value) { return FormatText(Local(key), {value}); }
std::string OnOff(bool on) { return Local(on ? "COMFORT_ON" : "COMFORT_OFF"); }

std::string TextSizeName(TextSize size) {
  switch (size) {
    case TextSize::Large: return Local("COMFORT_TEXT_LARGE");
    case TextSize::Larger: return Local("COMFORT_TEXT_LARGER");
    // Normal leaves the switch for the return below, which also covers a value outside the
    // enumerators.
    case TextSize::Normal: break;
  }
  return Local("COMFORT_TEXT_NORMAL");
}

std::string LookName(Look look) {
  switch (look) {
    case Look::Dark: return Local("COMFORT_LOOK_DARK");
    case Look::Contrast: return Local("COMFORT_LOOK_CONTRAST");
    case Look::Light: break;
  }
  return Local("COMFORT_LOOK_LIGHT");
}

template <class E>
E Next(E value, E last) {
  // Relies on enumerators numbered from zero without gaps and on `last` being the highest; E{} is
  // the zero value, where the round starts again.
  return value == last ? E{} : static_cast<E>(static_cast<int>(value) + 1);
}

// Full, three quarters, half, a quarter, silent, and full again.
int NextVolume(int volume) { return volume <= 0 ? 100 : std::max(0, (volume - 1) / kVolumeStep * kVolumeStep); }

// Changes the player's choices and puts them in force.
void Choose(const std::function<void(ComfortSettings&, const ComfortOptions&)>& change) {
  // This copy of the pointer keeps the settings alive until the change is stored, even if the
  // shared one is replaced meanwhile.
  const std::shared_ptr<SettingsPrefs> settings = CommonData::settingsPrefs;
  if (!settings) return engine::LogWarning("comfort", "the local settings are not loaded yet; nothing is changed");
  ComfortSettings choices = settings->GetComfort();
  // The change sees the options in force, so a tap moves on from the value on show even where the
  // stored choice differs.
  change(choices, Comfort::Current());
  settings->SetComfort(choices);
}

}  // namespace

std::vector<ComfortRow> ComfortPage::Rows() {
  if (!CommonData::settingsPrefs) return {};
  // Used for the texts only. The actions capture nothing and read the options again when they run,
  // so a list of rows kept for a while still steps from the value then in force.
  const ComfortOptions& now = Comfort::Current();
  return {
      {Row("COMFORT_TEXT_SIZE", TextSizeName(now.textSize)),
       [] { Choose([](ComfortSettings& c, const ComfortOptions& o) { c.textSize = NameOf(Next(o.textSize, TextSize::Larger)); }); }},
      {Row("COMFORT_LOOK", LookName(now.look)),
       [] { Choose([](ComfortSettings& c, const ComfortOptions& o) { c.look = NameOf(Next(o.look, Look::Contrast)); }); }},
      {Row("COMFORT_COLOUR_SAFE", OnOff(now.colourBlindSafe)),
       [] { Choose([](ComfortSettings& c, const ComfortOptions& o) { c.colourBlindSafe = !o.colourBlindSafe; }); }},
      {Row("COMFORT_REDUCED_MOTION", OnOff(now.reducedMotion)),
       [] { Choose([](ComfortSettings& c, const ComfortOptions& o) { c.reducedMotion = !o.reducedMotion; }); }},
      {Row("COMFORT_MUSIC_VOLUME", std::to_string(now.musicVolume)),
       [] { Choose([](ComfortSettings& c, const ComfortOptions& o) { c.musicVolume = NextVolume(o.musicVolume); }); }},
      {Row("COMFORT_EFFECTS_VOLUME", std::to_string(now.effectsVolume)),
       [] { Choose([](ComfortSettings& c, const ComfortOptions& o) { c.effectsVolume = NextVolume(o.effectsVolume); }); }},
      {Row("COMFORT_LEFT_HANDED", OnOff(now.leftHanded)),
       [] { Choose([](ComfortSettings& c, const ComfortOptions& o) { c.leftHanded = !o.leftHanded; }); }},
  };
}

}  // namespace lex
