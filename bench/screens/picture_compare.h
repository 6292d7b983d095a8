// Pixel comparison of two screenshots of the same scene (PNG files of one size): how many pixels
// differ visibly and by how much, to show that a change to drawing left what players see alone.
#pragma once

#include <string>

namespace bench {

struct PictureDifference {
  bool comparable = false;
  std::string error;          // when not comparable: a missing file, other sizes
  long long pixels = 0;
  long long visiblyDifferent = 0;  // some channel differs by more than kVisibleStep
  int largestStep = 0;             // the largest difference of one channel, 0..255
  double meanStep = 0;             // mean difference over all channels of all pixels

  static constexpr int kVisibleStep = 24;
  double VisibleShare() const { return pixels > 0 ? double(visiblyDifferent) / double(pixels) : 0; }
  // The tolerance: at most 0.1 % of the pixels differ visibly, and on average by under one step.
  bool WithinTolerance() const { return comparable && VisibleShare() <= 0.001 && meanStep < 1.0; }
};

PictureDifference ComparePictures(const std::string& beforePng, const std::string& afterPng);

}  // namespace bench
