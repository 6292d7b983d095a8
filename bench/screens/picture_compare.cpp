/*
 * Loads two PNG files into one common pixel format and compares them channel by channel. Totals
 * and maxima gathered in a single pass become the figures of a PictureDifference. A load failure
 * or a size mismatch leaves comparable false and the reason in error.
 */
#include "screens/picture_compare.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

namespace bench {

namespace {

// The caller frees the returned surface; on null, error says why.
SDL_Surface* LoadArgb(const std::string& path, std::string& error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    error = "cannot read " + path + ": " + IMG_GetError();
    return nullptr;
  }
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!converted) error = "cannot convert " + path + ": " + SDL_GetError();
  return converted;
}

}  // namespace

PictureDifference ComparePictures(const std::string& beforePng, const std::string& afterPng) {
  PictureDifference result;
  SDL_Surface* before = LoadArgb(beforePng, result.error);
  // Skipped when the first load failed, so its error isn't overwritten.
  SDL_Surface* after = before ? LoadArgb(afterPng, result.error) : nullptr;
  if (before && after && (before->w != after->w || before->h != after->h))
    result.error = beforePng + " and " + afterPng + " differ in size";
  if (before && after && result.error.empty()) {
    result.comparable = true;
    long long total = 0;
    for (int y = 0; y < before->h; ++y) {
      // Pitch counts bytes and may include padding, so the row is found before the cast to pixels.
      auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(before->pixels) + y * before->pitch);
      auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(after->pixels) + y * after->pitch);
      for (int x = 0; x < before->w; ++x) {
        int largest = 0;
        // Blue, green and red; alpha, at shift 24, is ignored.
        for (int shift : {0, 8, 16}) {
          int step = std::abs(static_cast<int>((a[x] >> shift) & 0xFF) - static_cast<int>((b[x] >> shift) & 0xFF));
          total += step;
          largest = std::max(largest, step);
        }
        result.largestStep = std::max(result.largestStep, largest);
        // Adds 0 or 1 per pixel: a largest step of 24 adds nothing, 25 adds one.
        result.visiblyDifferent += largest > PictureDifference::kVisibleStep;
      }
    }
    result.pixels = static_cast<long long>(before->w) * before->h;
    result.meanStep = double(total) / double(result.pixels * 3);
  }
  // SDL_FreeSurface accepts null, so failed loads need no check.
  SDL_FreeSurface(before);
  SDL_FreeSurface(after);
  return result;
}

}  // namespace bench
