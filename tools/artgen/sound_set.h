#pragma once
// Builds the game's sounds: every variation that the sound manifest lists is rendered from its
// recipe, encoded as Ogg Vorbis into <out>/<file>, and the manifest is copied next to them. The
// manifest and the recipes must name the same sounds. Each loop is decoded again and checked:
// exact length and no jump where its end meets its start.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

struct SoundSetPaths {
  std::filesystem::path manifest;  // sounds.json: groups, volumes, loop flags, variation files
  std::filesystem::path recipes;   // recipes.json: "Group/variation" to its recipe
  std::filesystem::path out;       // the Sounds folder to fill
  std::filesystem::path review;    // waveform and spectrogram sheet; none when empty
};

// How well a loop joins: the step between its last and first sample against the largest steps
// inside it (the 99.9th percentile of neighbour differences).
struct LoopSeam {
  double seamStep = 0;
  double typicalStep = 0;
  bool Smooth() const { return seamStep <= std::max(0.01, 2.0 * typicalStep); }
};
LoopSeam MeasureLoopSeam(const std::vector<float>& samples);

bool BuildSoundSet(const SoundSetPaths& paths, std::string& error);

}  // namespace artgen
