/*
 * Turns a JSON sound recipe into samples. A loop recipe is read into a Score of tempo, bars and
 * chords; its parts then become timed voice events, which are rendered into a mix of exactly the
 * loop's length. A one-shot recipe lists its events directly, and its silent tail is cut off. One
 * random generator made from the seed is passed to the voices in turn, and the finished samples
 * are scaled to the wanted peak. Pitches are counted in semitones from A4 until an event is made,
 * when they become frequencies.
 */
#include "tools/artgen/sound_score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/artgen/sound_synth.h"

namespace artgen {
namespace {

using nlohmann::json;
using synth::kSampleRate;

// The events a loop's parts produce, each with its start time in seconds.
struct TimedEvent {
  double at;
  json event;
};

// ReadScore fills this so that chords holds one non-empty entry for each bar. The part functions
// index it by bar and take the first tone without checking.
struct Score {
  double beatSeconds = 0.5;
  int beatsPerBar = 4;
  int bars = 8;
  std::vector<std::vector<int>> chords;  // per bar, tones as semitones from A4 around octave 4
  double BarSeconds() const { return beatSeconds * beatsPerBar; }
};

// Equal temperament: 0 gives 440 Hz, 12 gives 880 Hz and -9, the C of octave 4, about 261.6 Hz.
double SemitoneFrequency(int semitone) { return 440.0 * std::pow(2.0, semitone / 12.0); }

// A part's voice parameters: the part object without the keys that describe its pattern.
json VoiceOf(const json& part) {
  json voice = part;
  for (const char* key : {"part", "pattern", "rhythm", "notes", "octave", "rate", "length", "hold", "start"})
    voice.erase(key);
  return voice;
}

// A "duration" in the part wins over the computed one, which makes the part's "hold" or "length"
// ineffective. A "freq" in the part is overwritten.
json NoteEvent(const json& voice, double frequency, double duration) {
  json e = voice;
  e["freq"] = frequency;
  if (!e.contains("duration")) e["duration"] = duration;
  return e;
}

// The score's chords are built in octave 4, so the shift is counted from there: octave 2 gives -2,
// or 24 semitones down.
int OctaveShift(const json& part, int fallback) { return part.value("octave", fallback) - 4; }

// Every chord tone, held for the bar.
void ChordPart(const json& part, const Score& score, std::vector<TimedEvent>& out) {
  int shift = 12 * OctaveShift(part, 4);
  double hold = part.value("hold", 1.0);
  for (int bar = 0; bar < score.bars; ++bar)
    for (int tone : score.chords[bar])
      out.push_back({bar * score.BarSeconds(), NoteEvent(VoiceOf(part), SemitoneFrequency(tone + shift),
                                                          score.BarSeconds() * hold)});
}

// Chord tones in a repeating order: "0 1 2 1" are indices into the chord, going up an octave
// past its top; "-" rests. "rate" steps a beat.
bool ArpPart(const json& part, const Score& score, std::vector<TimedEvent>& out, std::string& error) {
  std::vector<std::string> steps;
  std::istringstream words(part.value("pattern", "0 1 2 1"));
  for (std::string word; words >> word;) steps.push_back(word);
  // At tempo 120 a beat lasts 0.5 s, so rate 2 steps each 0.25 s, and 8 bars of 4 beats make 64
  // steps.
  double stepSeconds = score.beatSeconds / part.value("rate", 2.0);
  int shift = 12 * OctaveShift(part, 4);
  int total = static_cast<int>(std::lround(score.bars * score.BarSeconds() / stepSeconds));
  for (int i = 0; i < total && !steps.empty(); ++i) {
    // The pattern runs on across bar lines instead of restarting: three steps against eight to the
    // bar begin the second bar on the third step. An empty pattern adds no events and is no error.
    const std::string& step = steps[i % steps.size()];
    if (step == "-") continue;
    // The small term keeps a step that falls on a bar line from landing in the bar before through
    // rounding, and the minimum keeps the last steps within the chords.
    int bar = std::min(score.bars - 1, static_cast<int>(i * stepSeconds / score.BarSeconds() + 1e-9));
    const auto& chord = score.chords[bar];
    char* end = nullptr;
    long index = std::strtol(step.c_str(), &end, 10);
    // The whole word has to be a number, so "1x" fails, as does "-1"; a lone "-" was already taken
    // as a rest.
    if (*end != '\0' || index < 0) {
      error = "bad arpeggio step \"" + step + "\"";
      return false;
    }
    // Index 4 on a C triad (-9, -5, -2) takes tone 4 % 3 = 1 and goes up 4 / 3 = 1 octave: -5 + 12
    // = 7, before the part's own shift.
    int tone = chord[index % chord.size()] + 12 * static_cast<int>(index / chord.size()) + shift;
    out.push_back({i * stepSeconds,
                   NoteEvent(VoiceOf(part), SemitoneFrequency(tone), stepSeconds * part.value("length", 1.0))});
  }
  return true;
}

// One rhythm a bar, spread evenly over it: "x" the chord's root, "o" its fifth, "8" the root an
// octave up, "." a rest. For drum voices any letter strikes.
bool RhythmPart(const json& part, const Score& score, std::vector<TimedEvent>& out, std::string& error) {
  std::string rhythm = part.value("rhythm", "x...");
  if (rhythm.empty()) {
    error = "empty rhythm";
    return false;
  }
  // Drum events keep the voice as written, with no frequency or duration added, so "octave" and
  // "length" do nothing for them.
  bool pitched = part.value("voice", "") != "kick" && part.value("voice", "") != "snare" &&
                 part.value("voice", "") != "hat";
  // The number of characters sets the grid: 8 characters over a 2 s bar give steps of 0.25 s.
  double stepSeconds = score.BarSeconds() / rhythm.size();
  int shift = 12 * OctaveShift(part, 2);
  for (int bar = 0; bar < score.bars; ++bar) {
    int root = score.chords[bar][0] + shift;
    for (size_t s = 0; s < rhythm.size(); ++s) {
      char c = rhythm[s];
      if (c == '.') continue;
      double at = bar * score.BarSeconds() + s * stepSeconds;
      if (!pitched) {
        out.push_back({at, VoiceOf(part)});
        continue;
      }
      // The fifth is 7 semitones up whatever the chord's quality. Characters other than "o", "8"
      // and "." play the root.
      int tone = c == 'o' ? root + 7 : c == '8' ? root + 12 : root;
      out.push_back({at, NoteEvent(VoiceOf(part), SemitoneFrequency(tone), stepSeconds * part.value("length", 0.9))});
    }
  }
  return true;
}

// A tune written "E5:1 G5:0.5 -:0.5 A5:2": notes (or "-" rests) with their length in beats,
// starting at beat "start".
bool MelodyPart(const json& part, const Score& score, std::vector<TimedEvent>& out, std::string& error) {
  std::istringstream words(part.value("notes", ""));
  double beat = part.value("start", 0.0);
  for (std::string word; words >> word;) {
    size_t colon = word.find(':');
    // A note without a colon lasts one beat. A length that is not a number reads as 0 and is
    // refused below.
    double beats = colon == std::string::npos ? 1.0 : std::atof(word.c_str() + colon + 1);
    std::string note = word.substr(0, colon);
    if (beats <= 0) {
      error = "bad melody note \"" + word + "\"";
      return false;
    }
    if (note != "-") {
      double f = synth::NoteFrequency(note);
      if (f <= 0) {
        error = "bad melody note \"" + word + "\"";
        return false;
      }
      // Sounding for 95 % of its length leaves a short gap, so that repeated notes stay apart. The
      // next note's start is not affected.
      out.push_back({beat * score.beatSeconds, NoteEvent(VoiceOf(part), f, beats * score.beatSeconds * 0.95)});
    }
    beat += beats;
  }
  // Rests count as well. The tolerance absorbs rounding from adding fractional beats; a tune that
  // ends early is accepted.
  if (beat > score.bars * score.beatsPerBar + 1e-6) {
    error = "melody runs past the end of the loop";
    return false;
  }
  return true;
}

// Reads the timing and expands the chord list to one chord per bar. A value of the wrong JSON type
// throws, and RenderSound catches it.
std::optional<Score> ReadScore(const json& loop, std::string& error) {
  Score score;
  double tempo = loop.value("tempo", 100.0);
  score.beatsPerBar = loop.value("beats", 4);
  score.bars = loop.value("bars", 8);
  if (tempo <= 20 || tempo > 300 || score.beatsPerBar <= 0 || score.bars <= 0 || score.bars > 64) {
    error = "tempo, beats or bars out of range";
    return std::nullopt;
  }
  score.beatSeconds = 60.0 / tempo;
  auto symbols = loop.value("chords", std::vector<std::string>{"C"});
  if (symbols.empty()) symbols.push_back("C");
  // The symbols repeat when there are fewer than bars: with three symbols, the fourth bar takes
  // the first again. Surplus symbols are not looked at.
  for (int bar = 0; bar < score.bars; ++bar) {
    auto tones = ChordTones(symbols[bar % symbols.size()], 4);
    if (tones.empty()) {
      error = "bad chord \"" + symbols[bar % symbols.size()] + "\"";
      return std::nullopt;
    }
    score.chords.push_back(tones);
  }
  return score;
}

// Appends the events part by part, so the list is not sorted by time; each event carries its own
// start.
bool ScoreEvents(const json& loop, const Score& score, std::vector<TimedEvent>& events, std::string& error) {
  for (const json& part : loop.value("parts", json::array())) {
    std::string kind = part.value("part", "");
    // ChordPart cannot report an error, so the comma expression supplies true for it. A missing
    // "part" falls through to the unknown case.
    bool ok = kind == "chords"   ? (ChordPart(part, score, events), true)
              : kind == "arp"    ? ArpPart(part, score, events, error)
              : kind == "rhythm" ? RhythmPart(part, score, events, error)
              : kind == "melody" ? MelodyPart(part, score, events, error)
                                 : (error = "unknown part \"" + kind + "\"", false);
    if (!ok) return false;
  }
  return true;
}

// Scales up as well as down: a top of 1.6 with a peak of 0.8 halves the samples. Silence returns
// early, before the division by zero.
void Normalise(std::vector<float>& samples, double peak) {
  float top = 0;
  for (float s : samples) top = std::max(top, std::abs(s));
  if (top <= 0) return;
  float scale = static_cast<float>(peak / top);
  for (float& s : samples) s *= scale;
}

// Cuts the silent tail of a one-shot and fades its last milliseconds.
void TrimTail(std::vector<float>& samples) {
  // If nothing reaches the threshold, the vector ends up empty, which RenderSound reports as a
  // recipe without sound.
  size_t end = samples.size();
  while (end > 0 && std::abs(samples[end - 1]) < 1e-4f) --end;
  samples.resize(end);
  // A two-hundredth of a second, or 5 ms, or the whole sound if that is shorter. The last sample
  // becomes exactly 0, so the end does not click.
  size_t fade = std::min<size_t>(samples.size(), kSampleRate / 200);
  for (size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= static_cast<float>(i) / fade;
}

}  // namespace

// Reads a root letter, an optional "#" or "b", and a quality that must match the rest of the
// symbol exactly. "F#m7" in octave 4 has root -4 + 1 = -3 and gives -3, 0, 4, 7. An unknown root
// or quality gives an empty list, which ReadScore takes as an error.
std::vector<int> ChordTones(const std::string& symbol, int octave) {
  static const std::map<char, int> roots = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                            {'G', -2}, {'A', 0},  {'B', 2}};
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},  {"maj7", {0, 4, 7, 11}},
      {"m7", {0, 3, 7, 10}},  {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},   {"dim", {0, 3, 6}},
      {"add9", {0, 4, 7, 14}}, {"6", {0, 4, 7, 9}},    {"m6", {0, 3, 7, 9}},
  };
  if (symbol.empty() || !roots.count(symbol[0])) return {};
  int root = roots.at(symbol[0]) + 12 * (octave - 4);
  size_t at = 1;
  if (at < symbol.size() && symbol[at] == '#') ++root, ++at;
  else if (at < symbol.size() && symbol[at] == 'b') --root, ++at;
  auto quality = qualities.find(symbol.substr(at));
  if (quality == qualities.end()) return {};
  std::vector<int> tones;
  for (int interval : quality->second) tones.push_back(root + interval);
  return tones;
}

std::optional<RenderedSound> RenderSound(const json& recipe, uint64_t seed, std::string& error) {
  if (!recipe.is_object()) {
    error = "a sound recipe must be an object";
    return std::nullopt;
  }
  synth::Random random(seed);
  RenderedSound sound;
  double peak = recipe.value("peak", 0.8);
  // The JSON getters used while reading the score and its parts throw on a value of the wrong
  // type; the catch turns that into an error text.
  try {
    if (recipe.contains("loop")) {
      auto score = ReadScore(recipe["loop"], error);
      std::vector<TimedEvent> events;
      if (!score || !ScoreEvents(recipe["loop"], *score, events, error)) return std::nullopt;
      // Comes from the score, not from the last note, so the loop ends on its bar line. At tempo
      // 100, 8 bars of 4 beats last 19.2 s. For the same reason a loop is not trimmed.
      size_t length = static_cast<size_t>(std::lround(score->bars * score->BarSeconds() * kSampleRate));
      synth::Mix mix(length, true);
      for (const auto& timed : events)
        if (!synth::RenderVoice(timed.event, timed.at, mix, random, error)) return std::nullopt;
      sound.samples = std::move(mix.Samples());
      sound.loop = true;
    } else {
      synth::Mix mix(0, false);
      for (const json& event : recipe.value("events", json::array()))
        if (!synth::RenderVoice(event, event.value("at", 0.0), mix, random, error)) return std::nullopt;
      sound.samples = std::move(mix.Samples());
      // Runs before Normalise, so the silence threshold applies to the level as mixed, not to the
      // scaled one.
      TrimTail(sound.samples);
    }
  } catch (const json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
  if (sound.samples.empty()) {
    error = "the recipe makes no sound";
    return std::nullopt;
  }
  Normalise(sound.samples, peak);
  return sound;
}

}  // namespace artgen
