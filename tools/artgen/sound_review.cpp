/*
 * Draws a sheet with one row per sound: a caption, the waveform and a spectrogram, saved as a PNG.
 * WriteSoundReview first computes the spectrograms in parallel, each into its own surface, and
 * then composes the rows one after another on a single cairo context while holding the font lock.
 * Spectrogram runs Fft on a short window around each pixel column, and DrawWave reduces the
 * samples to one bar per column. The sample vectors are borrowed through pointers that must be set
 * and stay valid during the call.
 */
#include "tools/artgen/sound_review.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tools/artgen/cairo_helpers.h"
#include "tools/artgen/font_set.h"
#include "tools/artgen/parallel.h"

namespace artgen {
namespace {

constexpr int kLabelWidth = 260;
constexpr int kWaveWidth = 620;
constexpr int kSpectrumWidth = 600;
constexpr int kRowHeight = 110;
constexpr int kGap = 10;
// Has to stay a power of two, because Fft splits its input in halves down to pairs.
constexpr int kWindow = 512;

// In-place radix-2 transform. The first loop puts the elements in bit-reversed order, with j
// counting in reversed bits: for 8 elements, 1 swaps with 4 and 3 with 6. Testing i < j swaps a
// pair once instead of swapping it back. The second part then merges blocks of 2, 4, 8 and so on.
void Fft(std::vector<std::complex<double>>& a) {
  size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2 * M_PI / len);
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        auto even = a[i + k], odd = a[i + k + len / 2] * w;
        a[i + k] = even + odd;
        a[i + k + len / 2] = even - odd;
      }
    }
  }
}

// The waveform shown: a loop twice in a row, so that its seam sits in the middle.
std::vector<float> Shown(const ReviewedSound& sound) {
  std::vector<float> shown = *sound.samples;
  if (sound.loop) shown.insert(shown.end(), sound.samples->begin(), sound.samples->end());
  return shown;
}

// Draws the lowest and highest sample of each column as a bar. Both start at 0, so the bar reaches
// the middle line. For a loop the samples must be the doubled ones from Shown, as the mark is put
// at half the width.
void DrawWave(cairo_t* cr, const std::vector<float>& samples, double x, double y, bool loop) {
  cairo_set_source_rgb(cr, 0.07, 0.15, 0.2);
  cairo_rectangle(cr, x, y, kWaveWidth, kRowHeight);
  cairo_fill(cr);
  double mid = y + kRowHeight / 2.0, half = kRowHeight / 2.0 - 4;
  cairo_set_source_rgb(cr, 0.37, 0.78, 1.0);
  for (int column = 0; column < kWaveWidth; ++column) {
    size_t from = samples.size() * column / kWaveWidth, to = samples.size() * (column + 1) / kWaveWidth;
    float low = 0, high = 0;
    // With fewer samples than columns, from and to can be equal; from + 1 still reads one sample,
    // so the column is not left empty.
    for (size_t i = from; i < std::max(to, from + 1) && i < samples.size(); ++i) {
      low = std::min(low, samples[i]);
      high = std::max(high, samples[i]);
    }
    // At least one pixel high, so silence shows as a line.
    cairo_rectangle(cr, x + column, mid - high * half, 1, std::max(1.0, (high - low) * half));
  }
  cairo_fill(cr);
  if (loop) {
    cairo_set_source_rgba(cr, 1, 0.4, 0.3, 0.9);
    cairo_rectangle(cr, x + kWaveWidth / 2.0 - 0.5, y, 1, kRowHeight);
    cairo_fill(cr);
  }
}

Surface Spectrogram(const std::vector<float>& samples, int sampleRate) {
  Surface image = MakeSurface(kSpectrumWidth, kRowHeight);
  if (!image) return nullptr;
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image.get()));
  int stride = cairo_image_surface_get_stride(image.get()) / 4;
  double topHz = 12000, nyquist = sampleRate / 2.0;
  std::vector<std::complex<double>> frame(kWindow);
  for (int column = 0; column < kSpectrumWidth; ++column) {
    size_t centre = samples.size() * column / kSpectrumWidth;
    for (int i = 0; i < kWindow; ++i) {
      // Signed, because the window reaches before the first sample at the left edge. Places
      // outside the sound count as silence.
      long at = static_cast<long>(centre) + i - kWindow / 2;
      // The Hann window fades both ends to zero, so cutting the sound into frames does not smear
      // energy across the spectrum.
      double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (kWindow - 1));
      frame[i] = at >= 0 && at < static_cast<long>(samples.size()) ? samples[at] * hann : 0.0;
    }
    Fft(frame);
    for (int row = 0; row < kRowHeight; ++row) {
      // Rows on a log scale from 40 Hz to 12 kHz, low notes at the bottom.
      double hz = 40 * std::pow(topHz / 40, (kRowHeight - 1 - row) / double(kRowHeight - 1));
      // At a rate of 48000 a bin spans 93.75 Hz: 12 kHz falls in bin 128, and the rows below 93.75
      // Hz share bin 0. The cap keeps low sample rates inside the usable half.
      size_t bin = std::min<size_t>(kWindow / 2 - 1, static_cast<size_t>(hz / nyquist * (kWindow / 2)));
      // A full-scale sine under the Hann window peaks near kWindow / 4, so it reads about 0 dB.
      // The small term avoids the logarithm of zero; -80 dB and below becomes level 0.
      double db = 20 * std::log10(std::abs(frame[bin]) / (kWindow / 4) + 1e-9);
      double level = std::clamp((db + 80) / 80, 0.0, 1.0);
      auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255); };
      // Silence gives dark blue and level 1 gives white; green sets in before red as the level
      // rises.
      uint32_t r = channel(level * 1.6 - 0.4), g = channel(level * 1.3 - 0.2), b = channel(0.25 + level * 0.9);
      pixels[row * stride + column] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  // The pixels were written behind cairo's back, so it must be told before the image is used as a
  // source.
  cairo_surface_mark_dirty(image.get());
  return image;
}

}  // namespace

bool WriteSoundReview(const std::vector<ReviewedSound>& sounds, int sampleRate, const std::filesystem::path& file,
                      std::string& error) {
  int width = kGap * 4 + kLabelWidth + kWaveWidth + kSpectrumWidth;
  // An empty list still gets the height of one row; three sounds give 10 + 3 * 120 = 370 pixels.
  int height = kGap + static_cast<int>(std::max<size_t>(sounds.size(), 1)) * (kRowHeight + kGap);
  Surface sheet = MakeSurface(width, height);
  if (!sheet) {
    error = "sound review too large";
    return false;
  }
  std::vector<Surface> spectra(sounds.size());
  ForEachParallel(sounds.size(), [&](size_t i) { spectra[i] = Spectrogram(*sounds[i].samples, sampleRate); });
  Context cr(cairo_create(sheet.get()));
  cairo_set_source_rgb(cr.get(), 0.094, 0.196, 0.255);
  cairo_paint(cr.get());
  // Taken after the parallel work and held until the function returns, since the labels below use
  // the shared fonts.
  std::lock_guard lock(FontLock());
  for (size_t i = 0; i < sounds.size(); ++i) {
    const ReviewedSound& sound = sounds[i];
    double y = kGap + static_cast<double>(i) * (kRowHeight + kGap);
    double seconds = static_cast<double>(sound.samples->size()) / sampleRate;
    char caption[64];
    std::snprintf(caption, sizeof caption, "\n%.2f s%s", seconds, sound.loop ? ", loop (seam marked)" : "");
    DrawReviewLabel(cr.get(), sound.name + caption, 15, kGap, y + 8, kLabelWidth - 10, false);
    DrawWave(cr.get(), Shown(sound), kGap * 2 + kLabelWidth, y, sound.loop);
    // A spectrogram that could not be made leaves its place blank and the rest of the row is still
    // drawn.
    if (spectra[i]) {
      cairo_set_source_surface(cr.get(), spectra[i].get(), kGap * 3 + kLabelWidth + kWaveWidth, y);
      cairo_paint(cr.get());
    }
  }
  // A folder that cannot be made is not reported here; the PNG write then fails and gives the
  // error.
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  if (cairo_surface_write_to_png(sheet.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace artgen
