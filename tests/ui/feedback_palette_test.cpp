// The colour-blind-safe feedback palette: right, almost, wrong and chosen stay apart when the
// colours are seen as with protanopia, deuteranopia and tritanopia (full-strength simulation,
// linear light), measured as CIE76 distances in CIELAB. The usual warm palette does not, which
// is why the option exists.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ui/feedback_palette.h"

namespace {

using lex::Feedback;
using Matrix = std::array<std::array<float, 3>, 3>;
using Lab = std::array<float, 3>;

constexpr float kApart = 20;  // CIE76: clearly different at a glance

const struct {
  const char* name;
  Matrix m;
} kSimulations[] = {
    {"protanopia", {{{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}}},
    {"deuteranopia", {{{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}}},
    {"tritanopia", {{{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}}}},
};

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

Lab Seen(engine::Color colour, const Matrix& m) {
  const float in[3] = {Linear(colour.r), Linear(colour.g), Linear(colour.b)};
  float rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0f, 1.0f);
  const float x = (0.4124f * rgb[0] + 0.3576f * rgb[1] + 0.1805f * rgb[2]) / 0.95047f;
  const float y = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
  const float z = (0.0193f * rgb[0] + 0.1192f * rgb[1] + 0.9505f * rgb[2]) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

float Distance(const Lab& a, const Lab& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The smallest distance between two kinds of feedback, as seen through `m`.
float Closest(bool colourBlindSafe, const Matrix& m, const std::vector<Feedback>& kinds) {
  float closest = 1e9f;
  for (size_t i = 0; i < kinds.size(); ++i)
    for (size_t j = i + 1; j < kinds.size(); ++j)
      closest = std::min(closest, Distance(Seen(lex::FeedbackPalette::Of(kinds[i], colourBlindSafe), m),
                                           Seen(lex::FeedbackPalette::Of(kinds[j], colourBlindSafe), m)));
  return closest;
}

TEST(FeedbackPaletteTest, TheSafePaletteStaysApartUnderEachColourBlindnessAndTheUsualOneDoesNot) {
  const std::vector<Feedback> all = {Feedback::Right, Feedback::Almost, Feedback::Wrong, Feedback::Selected};
  for (const auto& s : kSimulations) {
    SCOPED_TRACE(s.name);
    EXPECT_GE(Closest(true, s.m, all), kApart);
  }
  EXPECT_LT(Closest(false, kSimulations[0].m, {Feedback::Right, Feedback::Almost}), kApart);
}

}  // namespace
