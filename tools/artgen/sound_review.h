#pragma once
// A review picture of the generated sounds, since they cannot all be listened to on every change:
// one row per sound with its waveform and a spectrogram. A loop's waveform is drawn twice end to
// end around a marked seam, so a jump where it joins would show.
#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

struct ReviewedSound {
  std::string name;
  const std::vector<float>* samples = nullptr;
  bool loop = false;
};

bool WriteSoundReview(const std::vector<ReviewedSound>& sounds, int sampleRate, const std::filesystem::path& file,
                      std::string& error);

}  // namespace artgen
