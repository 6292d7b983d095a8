/*
 * Turns JSON events into samples that are summed into a mix. RenderVoice finds the event's voice
 * in the table of Voices and calls its function, which reads the parameters, rejects bad ones and
 * then computes its samples one by one from the event's start index. The voices share their parts:
 * Envelope shapes loudness, Filter shapes tone, Wave makes the oscillators and Glide moves pitches
 * and rates. They also draw from one Random in turn, so adding or reordering events changes the
 * noise of those rendered later.
 */
#include "tools/artgen/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace artgen::synth {
namespace {

using nlohmann::json;
constexpr double kTwoPi = 2 * M_PI;
constexpr double kDt = 1.0 / kSampleRate;

// A missing key and a value of the wrong type both give the fallback, so "gain": "0.5" written as
// a string is ignored without an error.
double Num(const json& event, const char* key, double fallback) {
  auto it = event.find(key);
  return it != event.end() && it->is_number() ? it->get<double>() : fallback;
}

std::string Text(const json& event, const char* key, const std::string& fallback) {
  auto it = event.find(key);
  return it != event.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A pitch written as a note name or as a number of hertz; 0 when it is neither.
double FrequencyOf(const json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return NoteFrequency(value.get<std::string>());
  return 0;
}

// The event's pitch from "note" (or "freq"), and the pitch it glides to ("to"), if any.
bool Pitches(const json& event, double fallback, double& from, double& to, std::string& error) {
  // "note" wins over "freq", and a note that cannot be read becomes 0 and fails below instead of
  // taking the fallback. The upper limit is half the sample rate, 22050 Hz, the highest frequency
  // the samples can carry.
  from = event.contains("note") ? FrequencyOf(event["note"]) : Num(event, "freq", fallback);
  to = event.contains("to") ? FrequencyOf(event["to"]) : from;
  if (from <= 0 || to <= 0 || from > kSampleRate / 2.0 || to > kSampleRate / 2.0) {
    error = "bad pitch in " + event.dump();
    return false;
  }
  return true;
}

// Attack ramp, an exponential fall towards the sustain level, a hold until `duration` and a
// linear release: every voice ends at zero, so no event can click.
struct Envelope {
  // Times are in seconds and `sustain` is a level. The voices fill these fields by position in
  // braces, so their order matters.
  double attack = 0.005, decay = 0, sustain = 1, release = 0.05, duration = 0.2;

  static Envelope From(const json& event, Envelope e) {
    e.attack = Num(event, "attack", e.attack);
    e.decay = Num(event, "decay", e.decay);
    e.sustain = Num(event, "sustain", e.sustain);
    // The floor of 2 ms keeps At from dividing by zero and leaves even the shortest event a ramp
    // down.
    e.release = std::max(0.002, Num(event, "release", e.release));
    e.duration = std::max(0.0, Num(event, "duration", e.duration));
    return e;
  }
  double Length() const { return duration + release; }
  double At(double t) const {
    if (t < 0 || t >= duration + release) return 0;
    double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    // With attack 0.01, decay 0.25 and sustain 0.5 the level at 0.26 s is 0.5 + 0.5 * 0.37, about
    // 0.68. A decay of 0 keeps the level at 1, and `sustain` then has no effect.
    double body = decay > 0 && t > attack ? sustain + (1 - sustain) * std::exp(-(t - attack) / decay) : 1.0;
    double fall = t <= duration ? 1.0 : 1.0 - (t - duration) / release;
    return rise * body * fall;
  }
};

// Topology-preserving state variable filter: stable at every cutoff, gives low, band and high.
class Filter {
 public:
  // Changes only the coefficients and leaves the filter's memory alone, so the cutoff can move on
  // every sample without a jump. The tangent grows without bound towards half the sample rate,
  // hence the clamp just below it. `q` must not be 0.
  void Set(double cutoff, double q) {
    double g = std::tan(M_PI * std::clamp(cutoff, 10.0, kSampleRate * 0.49) / kSampleRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  // Call once per sample, in order, then read `low`, `band` or `high`. ic1_ and ic2_ carry the
  // state of the two integrators to the next sample.
  void Process(double x) {
    double v3 = x - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    low = v2;
    band = v1 * k_;  // unity gain at the centre
    high = x - k_ * v1 - v2;
  }
  double low = 0, band = 0, high = 0;

 private:
  double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Rounds off a jump at the phase wrap, where a bare step would alias. It differs from 0 only
// within one sample of the wrap: -1 at phase 0, -0.25 half a sample later and 0.25 half a sample
// before. A saw at phase 0 thus gives -1 + 1 = 0, the middle of its jump.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

enum class Shape { Sine, Triangle, Saw, Square };

bool ShapeOf(const std::string& name, Shape& shape) {
  static const std::map<std::string, Shape> shapes = {
      {"sine", Shape::Sine}, {"triangle", Shape::Triangle}, {"saw", Shape::Saw}, {"square", Shape::Square}};
  auto found = shapes.find(name);
  if (found == shapes.end()) return false;
  shape = found->second;
  return true;
}

// One sample of a band-limited wave at `phase` (0 to 1) advancing by `dt` cycles a sample.
double Wave(Shape shape, double phase, double dt) {
  switch (shape) {
    case Shape::Sine: return std::sin(kTwoPi * phase);
    // The triangle bends but never jumps, so it goes without the correction. It starts at its
    // peak, 1 at phase 0, and reaches -1 at 0.5.
    case Shape::Triangle: return 4 * std::abs(phase - 0.5) - 1;
    case Shape::Saw: return 2 * phase - 1 - PolyBlep(phase, dt);
    case Shape::Square: break;
  }
  // A square jumps twice a cycle, up at phase 0 and down at 0.5, so the second correction is
  // shifted by half a cycle and has the opposite sign.
  return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
}

// Moves by equal ratios in equal times: from 200 to 800 Hz the halfway point is 400. After `time`
// it stays at `to`; a `time` of 0 or less stays at `from`. Both ends must be positive, which the
// callers check first.
double Glide(double from, double to, double t, double time) {
  if (from == to || time <= 0) return from;
  return from * std::pow(to / from, std::min(1.0, t / time));
}

long StartIndex(double atSeconds) { return std::lround(atSeconds * kSampleRate); }
long LengthOf(double seconds) { return std::lround(seconds * kSampleRate); }

// An oscillator note; with "unison" above 1 it stacks detuned copies, which makes a pad.
bool Tone(const json& e, double at, Mix& mix, Random& random, std::string& error, const Envelope& defaults,
          const std::string& defaultWave, double defaultGain, int defaultUnison, double defaultCutoff) {
  // The tone, pad and bass voices all end up here and differ only in the defaults they pass.
  double from, to;
  if (!Pitches(e, 440, from, to, error)) return false;
  Envelope env = Envelope::From(e, defaults);
  Shape shape;
  if (!ShapeOf(Text(e, "wave", defaultWave), shape)) {
    error = "unknown wave in " + e.dump();
    return false;
  }
  double gain = Num(e, "gain", defaultGain);
  int unison = std::clamp(static_cast<int>(Num(e, "unison", defaultUnison)), 1, 7);
  double detune = Num(e, "detune", 9);  // cents between the outermost copies and the centre
  // A cutoff of 0 or below leaves the filter out altogether.
  double cutoff = Num(e, "cutoff", defaultCutoff);
  double glide = Num(e, "glide", env.duration);
  double vibratoCents = Num(e, "vibrato", 0), vibratoRate = Num(e, "vibrato_rate", 5.5);
  std::vector<double> phases(unison), ratios(unison);
  for (int v = 0; v < unison; ++v) {
    // Three copies with a detune of 9 lie at -9, 0 and +9 cents. A single copy is handled apart
    // because the formula would divide by zero.
    double spread = unison == 1 ? 0 : (2.0 * v / (unison - 1) - 1) * detune;
    ratios[v] = std::pow(2.0, spread / 1200);
    // Random starting phases keep the copies from all peaking together at the start of the note. A
    // single copy starts at 0 and draws no random number.
    phases[v] = unison == 1 ? 0 : random.Uniform();
  }
  Filter filter;
  if (cutoff > 0) filter.Set(cutoff, 0.7071);
  long start = StartIndex(at), n = LengthOf(env.Length());
  for (long i = 0; i < n; ++i) {
    double t = i * kDt;
    double f = Glide(from, to, t, glide);
    if (vibratoCents != 0) f *= std::pow(2.0, vibratoCents / 1200 * std::sin(kTwoPi * vibratoRate * t));
    double s = 0;
    for (int v = 0; v < unison; ++v) {
      double dt = f * ratios[v] * kDt;
      // The phase is summed step by step because the frequency changes under glide and vibrato;
      // computing it as frequency times time would make it jump. Wave needs it kept between 0 and
      // 1.
      phases[v] += dt;
      phases[v] -= std::floor(phases[v]);
      s += Wave(shape, phases[v], dt);
    }
    // Copies with unrelated phases add up in power, so dividing by the square root keeps the
    // loudness about level, where dividing by the count would make a wide stack quieter.
    s /= std::sqrt(static_cast<double>(unison));
    if (cutoff > 0) {
      filter.Process(s);
      s = filter.low;
    }
    mix.Add(start + i, s * env.At(t) * gain);
  }
  return true;
}

// `ratio` multiplies the event's pitch and `decayScale` its decay time. The third partial of a
// "coin" at 880 Hz sounds at about 2130 Hz and, with a decay of 0.6 s, fades with a time constant
// of 0.36 s.
struct Partial {
  double ratio, amplitude, decayScale;
};

const std::map<std::string, std::vector<Partial>>& BellKinds() {
  static const std::map<std::string, std::vector<Partial>> kinds = {
      {"bell", {{1, 1, 1}, {2.0, 0.5, 0.7}, {2.76, 0.45, 0.5}, {5.4, 0.25, 0.3}, {8.93, 0.12, 0.2}}},
      {"chime", {{1, 1, 1}, {2.0, 0.35, 0.6}, {3.0, 0.2, 0.4}, {4.07, 0.1, 0.3}}},
      {"mallet", {{1, 1, 1}, {3.93, 0.35, 0.25}, {9.8, 0.12, 0.1}}},
      {"glass", {{1, 1, 1}, {2.32, 0.4, 0.8}, {4.25, 0.25, 0.6}, {6.63, 0.15, 0.4}}},
      {"coin", {{1, 1, 1}, {1.58, 0.7, 0.8}, {2.42, 0.5, 0.6}, {3.11, 0.3, 0.4}, {4.4, 0.2, 0.3}}},
  };
  return kinds;
}

// Struck metal or wood: a few partials, each dying away at its own rate.
bool Bell(const json& e, double at, Mix& mix, Random&, std::string& error) {
  double from, to;
  if (!Pitches(e, 880, from, to, error)) return false;
  auto kind = BellKinds().find(Text(e, "kind", "bell"));
  if (kind == BellKinds().end()) {
    error = "unknown bell kind in " + e.dump();
    return false;
  }
  double decay = Num(e, "decay", 0.6);
  // By default the event lasts three decay times, when the first partial is down to about 5
  // percent, and the release takes it to zero. Envelope::From reads the same "decay" key, which
  // does nothing while sustain is 1; an event that sets "sustain" fades by both.
  Envelope env = Envelope::From(e, {0.002, 0, 1, 0.08, decay * 3});
  double gain = Num(e, "gain", 0.35);
  long start = StartIndex(at), n = LengthOf(env.Length());
  for (long i = 0; i < n; ++i) {
    double t = i * kDt, s = 0;
    for (const Partial& p : kind->second)
      s += p.amplitude * std::sin(kTwoPi * from * p.ratio * t) * std::exp(-t / (decay * p.decayScale));
    mix.Add(start + i, s * env.At(t) * gain);
  }
  return true;
}

// A plucked string (Karplus-Strong): a burst of noise circulating in a damped delay line.
bool Pluck(const json& e, double at, Mix& mix, Random& random, std::string& error) {
  double from, to;
  if (!Pitches(e, 220, from, to, error)) return false;
  double decay = Num(e, "decay", 1.2);
  Envelope env = Envelope::From(e, {0, 0, 1, 0.08, decay * 2});
  double gain = Num(e, "gain", 0.4);
  double brightness = std::clamp(Num(e, "brightness", 0.6), 0.05, 1.0);
  // The delay is a whole number of samples, so high notes are slightly off pitch: 440 Hz gives 100
  // samples, which sounds at 441 Hz. The averaging below needs at least two cells.
  size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kSampleRate / from)));
  std::vector<double> line(period);
  double smooth = 0;
  for (double& v : line) {
    // A one-pole low-pass over the starting noise: brightness 1 keeps the noise as it is, and
    // smaller values give a duller pluck.
    smooth += brightness * (random.Signed() - smooth);
    v = smooth;
  }
  // Each cell is visited about `from` times a second, so after `decay` seconds this factor alone
  // has brought it to 1/e. At 220 Hz and 1.2 s that takes 264 passes.
  double loss = std::exp(-1.0 / (from * decay));
  long start = StartIndex(at), n = LengthOf(env.Length());
  for (long i = 0; i < n; ++i) {
    size_t here = static_cast<size_t>(i) % period, next = (here + 1) % period;
    double out = line[here];
    // Averaging with the next cell takes more from high partials than from low ones, so the string
    // grows duller as it rings. The old value must be read into `out` first.
    line[here] = loss * 0.5 * (line[here] + line[next]);
    mix.Add(start + i, out * env.At(i * kDt) * gain);
  }
  return true;
}

// Filtered noise whose band sweeps from "from" to "to" hertz: whooshes, shakers, breaths.
bool Noise(const json& e, double at, Mix& mix, Random& random, std::string& error) {
  double from = e.contains("from") ? FrequencyOf(e["from"]) : 1200, to = e.contains("to") ? FrequencyOf(e["to"]) : from;
  std::string pass = Text(e, "filter", "band");
  if (from <= 0 || to <= 0 || (pass != "band" && pass != "low" && pass != "high")) {
    error = "bad noise filter in " + e.dump();
    return false;
  }
  Envelope env = Envelope::From(e, {0.01, 0, 1, 0.1, 0.3});
  double gain = Num(e, "gain", 0.4), q = Num(e, "q", 1.2);
  Filter filter;
  long start = StartIndex(at), n = LengthOf(env.Length());
  for (long i = 0; i < n; ++i) {
    double t = i * kDt;
    // The sweep spans the duration; through the release the cutoff stays at "to".
    filter.Set(Glide(from, to, t, env.duration), q);
    filter.Process(random.Signed());
    double s = pass == "band" ? filter.band : pass == "low" ? filter.low : filter.high;
    mix.Add(start + i, s * env.At(t) * gain);
  }
  return true;
}

// A soft tap: a quickly dying sine with a breath of bright noise on its front.
void ClickAt(double at, double freq, double decay, double noise, double gain, Mix& mix, Random& random) {
  Filter hiss;
  hiss.Set(3500, 0.7);
  // After six decay times the sine is down to about 0.25 percent. The extra 4 ms leave room for
  // the noise front when the decay is very short.
  long start = StartIndex(at), n = LengthOf(decay * 6 + 0.004);
  for (long i = 0; i < n; ++i) {
    double t = i * kDt;
    hiss.Process(random.Signed());
    double body = std::sin(kTwoPi * freq * t) * std::exp(-t / decay);
    double front = hiss.high * std::exp(-t / 0.0015) * noise;
    // Fades in over 0.5 ms and out over the last 40 samples, as this voice has no Envelope to
    // bring it to zero.
    double edge = std::min(1.0, t / 0.0005) * std::min(1.0, (n - i) / 40.0);
    mix.Add(start + i, (body + front) * edge * gain);
  }
}

bool Click(const json& e, double at, Mix& mix, Random& random, std::string& error) {
  double from, to;
  if (!Pitches(e, 1800, from, to, error)) return false;
  ClickAt(at, from, Num(e, "decay", 0.012), Num(e, "noise", 0.5), Num(e, "gain", 0.5), mix, random);
  return true;
}

// The wheel's pawl: clicks that come slower and slower as the wheel runs down.
bool Ratchet(const json& e, double at, Mix& mix, Random& random, std::string& error) {
  double from, to;
  if (!Pitches(e, 2600, from, to, error)) return false;
  double rateFrom = Num(e, "rate_from", 24), rateTo = Num(e, "rate_to", 4), duration = Num(e, "duration", 3);
  double gain = Num(e, "gain", 0.45), decay = Num(e, "decay", 0.006);
  if (rateFrom <= 0 || rateTo <= 0) {
    error = "ratchet rates must be positive in " + e.dump();
    return false;
  }
  for (double t = 0; t < duration;) {
    double progress = t / duration;
    double pitch = from * (1 + 0.04 * random.Signed());
    ClickAt(at + t, pitch, decay, 0.8, gain * (1 - 0.5 * progress), mix, random);
    // The gap follows the current rate: with the defaults it grows from 1/24 s, about 0.04 s,
    // towards 1/4 s. The check above for positive rates makes sure that `t` moves forward and the
    // loop ends.
    t += 1.0 / Glide(rateFrom, rateTo, t, duration);
  }
  return true;
}

bool Kick(const json& e, double at, Mix& mix, Random& random, std::string&) {
  double decay = Num(e, "decay", 0.28), gain = Num(e, "gain", 0.8);
  double top = Num(e, "freq", 140), bottom = Num(e, "low", 46);
  long start = StartIndex(at), n = LengthOf(decay * 5);
  double phase = 0;
  for (long i = 0; i < n; ++i) {
    double t = i * kDt;
    // The pitch falls from "freq" to "low" with a time constant of 35 ms: by default from 140 Hz
    // to about 81 Hz after 35 ms, then on towards 46 Hz. Summing the phase keeps the wave unbroken
    // during the fall.
    phase += (bottom + (top - bottom) * std::exp(-t / 0.035)) * kDt;
    double tail = std::min(1.0, (n - i) / 200.0);
    mix.Add(start + i, std::sin(kTwoPi * phase) * std::exp(-t / decay) * tail * gain);
  }
  // A short, quiet click on top marks the start of the drum.
  ClickAt(at, 3000, 0.002, 0.3, gain * 0.15, mix, random);
  return true;
}

// A struck drum of noise: the noise through one filter band, dying away, over an optional
// low tone (the snare's body).
struct NoiseDrum {
  // Snare and Hat fill these fields by position, so a new field belongs at the end.
  double decay, gain, cutoff, q;
  bool highPass;
  double toneLevel;
};

void StrikeNoiseDrum(const NoiseDrum& drum, double at, Mix& mix, Random& random) {
  Filter filter;
  filter.Set(drum.cutoff, drum.q);
  long start = StartIndex(at), n = LengthOf(drum.decay * 6);
  for (long i = 0; i < n; ++i) {
    double t = i * kDt;
    filter.Process(random.Signed());
    double noise = drum.highPass ? filter.high : filter.band * 1.4;
    // The tone has its own fixed decay of 50 ms, whatever the drum's decay is. The hat passes
    // level 0 and has none.
    double tone = drum.toneLevel * std::sin(kTwoPi * 185 * t) * std::exp(-t / 0.05);
    double tail = std::min(1.0, (n - i) / 150.0);
    mix.Add(start + i, (noise * std::exp(-t / drum.decay) + tone) * tail * drum.gain);
  }
}

bool Snare(const json& e, double at, Mix& mix, Random& random, std::string&) {
  StrikeNoiseDrum({Num(e, "decay", 0.11), Num(e, "gain", 0.5), Num(e, "freq", 1900), 0.8, false, 0.6}, at, mix, random);
  return true;
}

bool Hat(const json& e, double at, Mix& mix, Random& random, std::string&) {
  StrikeNoiseDrum({Num(e, "decay", 0.035), Num(e, "gain", 0.25), Num(e, "freq", 7500), 0.9, true, 0}, at, mix, random);
  return true;
}

// Centre frequencies in hertz of the three band filters that Owl runs side by side.
struct Vowel {
  double f1, f2, f3;
};

bool VowelOf(const std::string& name, Vowel& vowel) {
  static const std::map<std::string, Vowel> vowels = {
      {"a", {760, 1200, 2500}}, {"e", {520, 1800, 2500}}, {"i", {300, 2200, 3000}},
      {"o", {480, 820, 2600}},  {"u", {340, 760, 2300}},  {"m", {250, 1100, 2400}},
  };
  auto found = vowels.find(name);
  if (found == vowels.end()) return false;
  vowel = found->second;
  return true;
}

// The owl's voice: syllables of a buzzing source shaped by three vowel formants, each with its
// own pitch contour and, with "h", a breathy onset. "rough" adds the flutter of a grumble.
bool Owl(const json& e, double at, Mix& mix, Random& random, std::string& error) {
  // The conditional makes a temporary copy, which this reference keeps alive to the end of the
  // function.
  const json& syllables = e.contains("syllables") ? e["syllables"] : json::array();
  if (!syllables.is_array() || syllables.empty()) {
    error = "an owl voice needs syllables: " + e.dump();
    return false;
  }
  double gain = Num(e, "gain", 0.6), breath = Num(e, "breath", 0.08), rough = Num(e, "rough", 0);
  double vibrato = Num(e, "vibrato", 30);
  double t0 = 0;
  for (const json& syllable : syllables) {
    double from, to;
    Vowel vowel;
    if (!Pitches(syllable, 500, from, to, error)) return false;
    if (!VowelOf(Text(syllable, "vowel", "o"), vowel)) {
      error = "unknown vowel in " + syllable.dump();
      return false;
    }
    Envelope env = Envelope::From(syllable, {0.02, 0, 1, 0.06, 0.15});
    double level = Num(syllable, "gain", 1.0);
    bool aspirated = syllable.value("h", false);
    // New filters for each syllable, so nothing of the previous vowel rings into the next one.
    Filter f1, f2, f3;
    f1.Set(vowel.f1, 3);
    f2.Set(vowel.f2, 5);
    f3.Set(vowel.f3, 8);
    double phase = 0;
    long start = StartIndex(at + t0), n = LengthOf(env.Length());
    for (long i = 0; i < n; ++i) {
      double t = i * kDt;
      double f = Glide(from, to, t, env.duration) * std::pow(2.0, vibrato / 1200 * std::sin(kTwoPi * 6 * t));
      f *= 1 + rough * 0.03 * random.Signed();
      double dt = f * kDt;
      phase += dt;
      phase -= std::floor(phase);
      // An "h" syllable starts on a puff of breath before the voice comes in.
      double puff = aspirated ? std::exp(-t / 0.035) : 0;
      // At the start of an "h" syllable the source is all noise; after 35 ms the voice is at 63
      // percent and the extra breath has dropped to 37 percent.
      double source = Wave(Shape::Saw, phase, dt) * (1 - puff) + (breath + 2.5 * puff) * random.Signed();
      f1.Process(source);
      f2.Process(source);
      f3.Process(source);
      double voiced = f1.band + 0.55 * f2.band + 0.25 * f3.band;
      // With rough at 1 the loudness swings between 0 and 1, 38 times a second; with 0 it stays at
      // 1.
      double flutter = 1 - rough * 0.5 * (1 + std::sin(kTwoPi * 38 * t));
      mix.Add(start + i, voiced * flutter * env.At(t) * gain * level);
    }
    // The next syllable starts after the duration and the gap, not after the release, so with the
    // defaults a 60 ms release runs 10 ms into it.
    t0 += env.duration + Num(syllable, "gap", 0.05);
  }
  return true;
}

using VoiceFunction = std::function<bool(const json&, double, Mix&, Random&, std::string&)>;

const std::map<std::string, VoiceFunction>& Voices() {
  static const std::map<std::string, VoiceFunction> voices = {
      {"tone", [](const json& e, double at, Mix& m, Random& r, std::string& err) {
         // The braces hold attack, decay, sustain, release and duration; then come wave, gain,
         // unison and cutoff, where 0 means unfiltered.
         return Tone(e, at, m, r, err, {0.005, 0, 1, 0.05, 0.2}, "sine", 0.4, 1, 0);
       }},
      {"pad", [](const json& e, double at, Mix& m, Random& r, std::string& err) {
         return Tone(e, at, m, r, err, {0.35, 0, 1, 0.8, 2}, "saw", 0.14, 3, 1600);
       }},
      {"bass", [](const json& e, double at, Mix& m, Random& r, std::string& err) {
         return Tone(e, at, m, r, err, {0.01, 0.25, 0.5, 0.08, 0.4}, "triangle", 0.45, 1, 900);
       }},
      {"bell", Bell},   {"pluck", Pluck}, {"noise", Noise}, {"click", Click}, {"ratchet", Ratchet},
      {"kick", Kick},   {"snare", Snare}, {"hat", Hat},     {"owl", Owl},
  };
  return voices;
}

}  // namespace

// In a circular mix of 100 samples, index -30 lands on 70 and 130 on 30. Index -100 first becomes
// 100, which the later modulo turns into 0. A plain mix drops negative indexes and fills any gap
// before a new sample with zeros.
void Mix::Add(long index, double value) {
  if (index < 0) {
    if (!circular_ || samples_.empty()) return;
    index = static_cast<long>(samples_.size()) - (-index % static_cast<long>(samples_.size()));
  }
  size_t at = static_cast<size_t>(index);
  if (circular_) {
    if (samples_.empty()) return;
    at %= samples_.size();
  } else if (at >= samples_.size()) {
    samples_.resize(at + 1, 0.0f);
  }
  samples_[at] += static_cast<float>(value);
}

double Random::Uniform() {
  // A state of 0 would stay 0 for good, which is why the constructor replaces a zero seed.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  // A double holds 53 bits exactly, so the top 53 bits over 2^53 can never round up to 1.
  return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53);
}

double NoteFrequency(const std::string& note) {
  // Semitones from A within one octave. Octave numbers change at C, so C to G lie below the A of
  // the same number: "C4" is -9, about 261.6 Hz, and "Bb3" is 1 - 12 = -11, about 233.1 Hz.
  static const std::map<char, int> steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                            {'G', -2}, {'A', 0},  {'B', 2}};
  if (note.size() < 2 || !steps.count(note[0])) return 0;
  int semitone = steps.at(note[0]);
  size_t at = 1;
  if (note[at] == '#') ++semitone, ++at;
  else if (note[at] == 'b') --semitone, ++at;
  // Exactly one digit from 0 to 8 must remain. The length is tested first, so "C#" returns 0 here
  // without reading past its last character.
  if (at + 1 != note.size() || note[at] < '0' || note[at] > '8') return 0;
  int octave = note[at] - '0';
  return 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
}

bool RenderVoice(const json& event, double atSeconds, Mix& mix, Random& random, std::string& error) {
  std::string name = event.is_object() ? Text(event, "voice", "") : "";
  auto voice = Voices().find(name);
  if (voice == Voices().end()) {
    error = "unknown voice \"" + name + "\" in " + event.dump();
    return false;
  }
  return voice->second(event, atSeconds, mix, random, error);
}

}  // namespace artgen::synth
