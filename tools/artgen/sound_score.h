#pragma once
// Turns one sound recipe into samples. A one-shot recipe lists its events with their start times;
// a loop recipe is a small score (tempo, bars, chords per bar, and parts that play the chords as
// pads, arpeggios and bass lines, drum rhythms and a melody). A loop is rendered into a circular
// mix of exactly its length, so what rings past its end sounds again at its start and the loop
// joins without a click.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

struct RenderedSound {
  std::vector<float> samples;  // mono, 44.1 kHz, peak-normalised
  bool loop = false;
};

// The samples of the recipe; nothing with an error naming what is wrong. `seed` makes the
// sound's noise reproducible.
std::optional<RenderedSound> RenderSound(const nlohmann::json& recipe, uint64_t seed, std::string& error);

// Chord tones of a chord symbol ("C", "Am", "F#m7", "Bbmaj7", "Gsus4", "Edim", "Cadd9") as
// semitones from A4, with the root in `octave`; empty when the symbol is not a chord.
std::vector<int> ChordTones(const std::string& symbol, int octave);

}  // namespace artgen
