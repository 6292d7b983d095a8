#pragma once
// The voices of the sound synthesiser. Every sound of the game is made of events, each one voice
// with its parameters (a JSON object): clicks, tones, bells, plucked strings, noise sweeps, drums,
// pads and an owl-ish formant voice. Voices add into a mono mix at 44.1 kHz.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace artgen::synth {

constexpr int kSampleRate = 44100;

// A mono mix that voices add into. A circular mix wraps what runs past its end back to its start,
// so a loop rendered into it joins without a seam; a plain mix grows to hold what is added.
class Mix {
 public:
  Mix(size_t length, bool circular) : samples_(length, 0.0f), circular_(circular) {}
  void Add(long index, double value);
  std::vector<float>& Samples() { return samples_; }

 private:
  std::vector<float> samples_;
  bool circular_;
};

// A small deterministic generator (xorshift), so that noise is the same on every build.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  double Uniform();  // [0, 1)
  double Signed() { return Uniform() * 2.0 - 1.0; }

 private:
  uint64_t state_;
};

// The frequency of a note written "A4", "C#5" or "Bb3"; 0 when the text is not a note.
double NoteFrequency(const std::string& note);

// Adds one event to the mix at `atSeconds`. The event names its "voice" and carries that voice's
// parameters; missing parameters take the voice's defaults. False with an error for an unknown
// voice or a bad note.
bool RenderVoice(const nlohmann::json& event, double atSeconds, Mix& mix, Random& random, std::string& error);

}  // namespace artgen::synth
