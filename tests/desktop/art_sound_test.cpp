// The synthesised sounds: every manifest variation exists and plays, loops join without a jump
// at exactly their score's length, rendering is reproducible, and the synthesiser's note and
// chord names and its recipe checks hold.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "tools/artgen/file_io.h"
#include "tools/artgen/ogg_vorbis.h"
#include "tools/artgen/sound_score.h"
#include "tools/artgen/sound_set.h"
#include "tools/artgen/sound_synth.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json ReadJson(const fs::path& file) {
  json out;
  std::string error;
  return artgen::ReadJsonFile(file, out, error) ? out : json();
}

// A missing file gives an empty vector, not an exception, so the failure surfaces at the decoder.
// Binary mode keeps the bytes untouched on platforms that translate line ends.
std::vector<unsigned char> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Root mean square, the usual measure of loudness: a steady signal of 0.5 gives 0.5, whatever its
// sign. The sum is a double so that a long sound loses no precision. An empty sound counts as
// silence, 0, which avoids a division by zero and fails a "greater than" check.
double Rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

TEST(ArtSounds, EveryVariationIsGeneratedAndAudible) {
  fs::path sounds = fs::path(LEXICARTA_GENERATED_DIR) / "Sounds";
  json manifest = ReadJson(fs::path(LEXICARTA_CONTENT_DIR) / "sounds/sounds.json");
  // Named by hand rather than taken from the manifest, because the loop further down can only
  // check the groups that are there and would not notice a lost one.
  for (const char* group : {"Button", "Dialog", "Select", "CorrectWord", "WrongWord", "Clue", "Coins", "LevelComplete",
                            "ExtraWin", "NextLevel", "Openings", "LevelStart", "LevelUp", "Tutorial", "ZorelLaugh",
                            "ZorelAngry", "Wheel", "BoardLoop", "GameLoop"})
    EXPECT_TRUE(manifest["groups"].contains(group)) << group;
  for (const char* variation : {"dialog_appear", "dialog_disappear"})
    EXPECT_TRUE(manifest["groups"]["Dialog"]["variations"].contains(variation));
  for (const char* variation : {"heaven_open", "wheel_spin", "fortune_win"})
    EXPECT_TRUE(manifest["groups"]["Wheel"]["variations"].contains(variation));
  for (const char* variation : {"dramatic_loop", "map_loop", "heaven_loop"})
    EXPECT_TRUE(manifest["groups"]["GameLoop"]["variations"].contains(variation));

  for (const auto& [group, entry] : manifest["groups"].items()) {
    for (const auto& [variation, file] : entry["variations"].items()) {
      std::string error;
      auto sound = artgen::DecodeOggVorbis(ReadBytes(sounds / file.get<std::string>()), error);
      // Stops the test on a failed decode, since the next lines read through the result.
      ASSERT_TRUE(sound) << group << "/" << variation << ": " << error;
      EXPECT_EQ(sound->sampleRate, 44100);
      EXPECT_EQ(sound->channels, 1);
      // A file can decode without error and still be close to silent. For comparison, a sine wave
      // at full scale measures about 0.707.
      EXPECT_GT(Rms(sound->samples), 0.01) << group << "/" << variation;
    }
  }
}

TEST(ArtSounds, LoopsJoinWithoutAJumpAtTheirExactLength) {
  fs::path sounds = fs::path(LEXICARTA_GENERATED_DIR) / "Sounds";
  json manifest = ReadJson(fs::path(LEXICARTA_CONTENT_DIR) / "sounds/sounds.json");
  json recipes = ReadJson(fs::path(LEXICARTA_CONTENT_DIR) / "sounds/recipes.json");
  int loops = 0;
  for (const auto& [group, entry] : manifest["groups"].items()) {
    // A group without a "loop" field counts as not looping.
    if (!entry.value("loop", false)) continue;
    for (const auto& [variation, file] : entry["variations"].items()) {
      // Recipes are keyed by group and variation joined with a slash, while the manifest nests the
      // one inside the other.
      const json& score = recipes["sounds"][group + "/" + variation]["loop"];
      // Bars times beats gives the number of beats, and each lasts 60 / tempo seconds. Eight bars
      // of four beats at tempo 120 are 32 * 0.5 = 16 seconds, or 705600 samples.
      double seconds = score["bars"].get<int>() * score["beats"].get<int>() * 60.0 / score["tempo"].get<double>();
      std::string error;
      auto sound = artgen::DecodeOggVorbis(ReadBytes(sounds / file.get<std::string>()), error);
      ASSERT_TRUE(sound) << error;
      // The count must match to the sample: any padding added by the encoder would be heard as a
      // gap at every repeat. Rounding covers tempos that do not divide into whole samples.
      EXPECT_EQ(sound->samples.size(), static_cast<size_t>(std::lround(seconds * 44100))) << variation;
      EXPECT_GE(seconds, 10);
      EXPECT_LE(seconds, 30);
      artgen::LoopSeam seam = artgen::MeasureLoopSeam(sound->samples);
      EXPECT_TRUE(seam.Smooth()) << variation << ": seam step " << seam.seamStep << ", typical " << seam.typicalStep;
      ++loops;
    }
  }
  // Guards the loop above against passing idly. Were the "loop" fields lost from the manifest,
  // every group would be skipped and nothing checked.
  EXPECT_EQ(loops, 4);
}

// Checks the measure itself, in both directions, because the loop tests are worth no more than its
// ability to tell a cut wave from a whole one.
TEST(ArtSounds, SeamMeasureCatchesACutWave) {
  std::vector<float> cut(44100);
  // One second holds 220.5 cycles, so the wave stops half a cycle out of step. It starts near 0.5
  // * sin(1) = 0.42 and ends near -0.42, a jump of about 0.84 where neighbouring samples differ by
  // at most 0.016. The phase of 1.0 matters: starting from 0, both ends would lie near zero and
  // hide the jump.
  for (size_t i = 0; i < cut.size(); ++i) cut[i] = 0.5f * std::sin(2 * M_PI * 220.5 * i / 44100.0 + 1.0);
  EXPECT_FALSE(artgen::MeasureLoopSeam(cut).Smooth()) << "220.5 Hz does not fit a second";
  std::vector<float> whole(44100);
  // 220 whole cycles fit the second, so the last sample leads on to the first as to any other
  // neighbour.
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = 0.5f * std::sin(2 * M_PI * 220 * i / 44100.0 + 1.0);
  EXPECT_TRUE(artgen::MeasureLoopSeam(whole).Smooth());
}

// One bar of four beats at tempo 120 lasts 2 seconds. The notes rest for three beats and strike A4
// at 1.5 seconds, which leaves the bell half a second before the loop ends.
TEST(ArtSounds, LoopScoreWrapsTailsToTheStart) {
  // A single long bell on the last beat: its ring must sound again at the loop's first sample.
  json recipe = json::parse(R"({"loop": {"tempo": 120, "beats": 4, "bars": 1, "chords": ["C"], "parts": [
      {"part": "melody", "voice": "bell", "decay": 1.0, "notes": "-:3 A4:1"}]}})");
  std::string error;
  auto sound = artgen::RenderSound(recipe, 1, error);
  ASSERT_TRUE(sound) << error;
  // 2 * 44100 samples: the ringing tail must be folded back, not appended, or the loop would grow
  // past its score.
  EXPECT_EQ(sound->samples.size(), 88200u);
  // The first 2000 samples are about 45 ms. No note starts there, so whatever sounds in them can
  // only be the tail of the bell from the end of the loop.
  std::vector<float> start(sound->samples.begin(), sound->samples.begin() + 2000);
  EXPECT_GT(Rms(start), 0.05);
  EXPECT_TRUE(artgen::MeasureLoopSeam(sound->samples).Smooth());
}

// Includes the noise voice, where a random source that differs between runs would show at once.
// Both calls pass the same recipe and the same number, 42.
TEST(ArtSounds, RenderingAndEncodingAreReproducible) {
  json recipe = json::parse(R"({"events": [{"voice": "noise", "duration": 0.2, "at": 0},
                                           {"voice": "pluck", "note": "E3", "at": 0.05}]})");
  std::string error;
  auto first = artgen::RenderSound(recipe, 42, error), second = artgen::RenderSound(recipe, 42, error);
  ASSERT_TRUE(first && second) << error;
  // Exact equality of floats is intended, since nearly equal samples could still encode to
  // different files.
  EXPECT_EQ(first->samples, second->samples);
  // An Ogg stream also carries a serial number in its pages, so identical samples give identical
  // bytes only if that number does not change from one call to the next.
  EXPECT_EQ(artgen::EncodeOggVorbis(first->samples, 44100, 0.35f), artgen::EncodeOggVorbis(second->samples, 44100, 0.35f));
}

TEST(ArtSounds, NoteAndChordNames) {
  // Each semitone multiplies the frequency by the twelfth root of two, counted from A4 = 440. C4
  // lies 9 semitones below: 440 * 2^(-9/12) = 261.626. Bb3 lies 11 below and C#5 lies 4 above.
  EXPECT_NEAR(artgen::synth::NoteFrequency("A4"), 440.0, 1e-9);
  EXPECT_NEAR(artgen::synth::NoteFrequency("C4"), 261.626, 1e-3);
  EXPECT_NEAR(artgen::synth::NoteFrequency("C#5"), 554.365, 1e-3);
  EXPECT_NEAR(artgen::synth::NoteFrequency("Bb3"), 233.082, 1e-3);
  // 0 is the answer for a name that is no pitch. The list covers an unknown letter, a missing
  // octave, a two-digit octave, a small letter and an empty name.
  for (const char* bad : {"H4", "A", "A#", "A10", "a4", ""}) EXPECT_EQ(artgen::synth::NoteFrequency(bad), 0) << bad;
  // Tones are semitones relative to A4, with the root placed in the given octave. A minor on A4 is
  // 0, 3, 7. Bb is one semitone up, so its major seventh chord is 1, 5, 8, 12. C3 is 21 below A4,
  // so C major there starts at -21.
  EXPECT_EQ(artgen::ChordTones("Am", 4), (std::vector<int>{0, 3, 7}));
  EXPECT_EQ(artgen::ChordTones("Bbmaj7", 4), (std::vector<int>{1, 5, 8, 12}));
  EXPECT_EQ(artgen::ChordTones("C", 3), (std::vector<int>{-21, -17, -14}));
  // An empty list means the chord is not known. "Cmajor" shows that the whole suffix must match,
  // not just a beginning such as "C" or "Cm".
  EXPECT_TRUE(artgen::ChordTones("Xm", 4).empty());
  EXPECT_TRUE(artgen::ChordTones("Cmajor", 4).empty());
}

TEST(ArtSounds, BadRecipesAreRefusedWithAReason) {
  struct Case {
    const char* recipe;
    const char* expected;
  };
  // Many of these recipes leave fields out, so they also rely on defaults being filled in before
  // the faulty one is reached. The melody case gives one bar a note of 8 beats, longer than the
  // default bar.
  const Case cases[] = {
      {R"({"events": [{"voice": "theremin"}]})", "unknown voice"},
      {R"({"events": [{"voice": "tone", "note": "Q9"}]})", "bad pitch"},
      {R"({"events": [{"voice": "tone", "wave": "noise"}]})", "unknown wave"},
      {R"({"events": []})", "no sound"},
      {R"({"loop": {"tempo": 100, "chords": ["Cmajor"]}})", "bad chord"},
      {R"({"loop": {"tempo": 5}})", "out of range"},
      {R"({"loop": {"bars": 1, "parts": [{"part": "melody", "voice": "tone", "notes": "C4:8"}]}})", "past the end"},
      {R"({"loop": {"parts": [{"part": "canon"}]}})", "unknown part"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(artgen::RenderSound(json::parse(c.recipe), 1, error)) << c.recipe;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.recipe << ": " << error;
  }
}

TEST(ArtSounds, ManifestAndRecipesMustNameTheSameSounds) {
  fs::path dir = fs::temp_directory_path() / "lexicarta_art_sound_set";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Rewrites both input files on every call and always builds into the same "out" folder.
  auto build = [&](const std::string& manifest, const std::string& recipes, std::string& error) {
    std::ofstream(dir / "sounds.json") << manifest;
    std::ofstream(dir / "recipes.json") << recipes;
    return artgen::BuildSoundSet({dir / "sounds.json", dir / "recipes.json", dir / "out", {}}, error);
  };
  // The one recipe shared by the cases: a sound made of events, with no loop score. The manifests
  // vary around it.
  const std::string click = R"({"sounds": {"Button/click": {"events": [{"voice": "click"}]}}})";
  struct Case {
    std::string manifest, recipes, expected;
  };
  // In order: the manifest names a sound without a recipe, the recipe names a sound absent from
  // the manifest, the manifest asks for a loop where the recipe has plain events, and the file
  // path climbs out of the output folder.
  const Case cases[] = {
      {R"({"groups": {"Button": {"variations": {"tap": "Button/tap.ogg"}}}})", click, "has no recipe"},
      {R"({"groups": {}})", click, "not in the manifest"},
      {R"({"groups": {"Button": {"loop": true, "variations": {"click": "Button/click.ogg"}}}})", click, "looping"},
      {R"({"groups": {"Button": {"variations": {"click": "../click.ogg"}}}})", click, "relative .ogg"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(build(c.manifest, c.recipes, error)) << c.manifest;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  ASSERT_TRUE(build(R"({"groups": {"Button": {"variations": {"click": "Button/click.ogg"}}}})", click, error)) << error;
  EXPECT_TRUE(fs::exists(dir / "out/Button/click.ogg"));
  EXPECT_TRUE(fs::exists(dir / "out/sounds.json"));
  fs::remove_all(dir);
}

}  // namespace
