// Drawings kept at the size they are drawn, so that a steady frame copies pixels one to one
// instead of resampling them: nine-slice images rendered once through their mesh, pictures and
// texts stretched once to their drawn size. A drawing is keyed by everything that shapes its
// pixels (its source, size, sub-pixel offset and the tint and fade baked into it). Drawings of
// opaque pictures have no alpha channel: they take their fade when copied, which blends several
// times faster than pixels with alpha of their own, and copy without blending when not faded.
//
// Only what stays: a drawing is made the second frame in a row it is asked for, so a popping
// dialog or a moving tile draws directly instead of filling the cache with sizes it passes
// through. Least recently used drawings go first beyond the byte bound, never one the current
// frame has used.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <unordered_set>

namespace desktop {

struct DrawingKey {
  enum class Kind : uint8_t { Sliced, Stretched, Strip };
  Kind kind = Kind::Stretched;
  uint64_t source = 0;    // the picture's or the text's id
  uint32_t tint = 0;      // ARGB tint and fade baked into the drawing
  int32_t shape[8] = {};  // what else decides the pixels: sizes, offsets, source rectangle

  bool operator==(const DrawingKey& other) const;
};

struct DrawingKeyHash {
  size_t operator()(const DrawingKey& key) const;
};

struct Drawing {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // or RGB888: no alpha of its own
  SDL_Rect opaqueInside{};                   // a part whose every pixel is opaque (may be empty)
};

class DrawingCache {
 public:
  static constexpr int kMaxSide = 4096;
  // A board with a dialog over it keeps about four screens of drawings: the bound is six
  // screens of pixels, and never under 16 MB.
  static size_t BoundFor(int screenWidth, int screenHeight);

  DrawingCache(SDL_Renderer* renderer, size_t maxBytes) : renderer_(renderer), maxBytes_(maxBytes) {}
  ~DrawingCache();
  DrawingCache(const DrawingCache&) = delete;
  DrawingCache& operator=(const DrawingCache&) = delete;

  // Starts a frame: what the last one asked for becomes what a drawing must have been asked
  // for before it is made.
  void BeginFrame();
  // The drawing of `key`, made now by `paint` (which draws it into the current render target,
  // a cleared texture of `shape`'s size and format, and answers whether it could) when it was
  // asked for the frame before. nullptr: draw directly this time.
  const Drawing* Get(const DrawingKey& key, const Drawing& shape, const std::function<bool()>& paint);

  // A strip of a plain colour (`color`'s alpha is ignored) without an alpha channel, at least
  // `width` wide and kStripHeight high: copied with a constant fade, it blends several times
  // faster than a translucent fill. nullptr when it cannot be made.
  static constexpr int kStripHeight = 64;
  const Drawing* Strip(SDL_Color color, int width);

  size_t Bytes() const { return bytes_; }
  size_t MaxBytes() const { return maxBytes_; }
  // A new bound (the screen changed size); what is beyond it goes as frames go by.
  void SetMaxBytes(size_t maxBytes) { maxBytes_ = maxBytes; }
  size_t Count() const { return byKey_.size(); }

 private:
  struct Entry {
    DrawingKey key;
    Drawing drawing;
    long long lastFrame = 0;
  };
  const Drawing* Find(const DrawingKey& key);
  const Drawing* Make(const DrawingKey& key, const Drawing& shape, const std::function<bool()>& paint);
  // Drops the least recently used drawings of earlier frames until `bytes` more fit the bound.
  bool MakeRoom(size_t bytes);

  SDL_Renderer* renderer_;
  size_t maxBytes_;
  size_t bytes_ = 0;
  long long frame_ = 0;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<DrawingKey, std::list<Entry>::iterator, DrawingKeyHash> byKey_;
  std::unordered_set<DrawingKey, DrawingKeyHash> askedLastFrame_, askedThisFrame_;
};

}  // namespace desktop
