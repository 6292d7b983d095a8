#pragma once
// Ogg Vorbis for the generated sounds: encoding mono float samples into OGG bytes, and decoding
// them back (the build checks every loop seam on the decoded sound, as a player will hear it).
#include <optional>
#include <string>
#include <vector>

namespace artgen {

struct DecodedSound {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // the first channel
};

// OGG bytes of the samples at the given quality (-0.1 to 1.0); empty on failure. The stream's
// serial number is fixed, so the same samples always give the same bytes.
std::vector<unsigned char> EncodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality);

// The decoded sound, or nothing with an error when the bytes are not a Vorbis stream.
std::optional<DecodedSound> DecodeOggVorbis(const std::vector<unsigned char>& bytes, std::string& error);

}  // namespace artgen
