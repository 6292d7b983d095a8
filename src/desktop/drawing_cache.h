// Drawings kept at the size they are drawn, so that a steady frame copies pixels one to one
// instead of resampling them: nine-slice images rendered once through their mesh, pictures and
// texts stretched once to their drawn size. A drawing is keyed by everything that shapes its
// pixels (its source, size, sub-pixel offset and baked tint).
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
  enum class Kind : uint8_t { Sliced, Stretched };
  Kind kind = Kind::Stretched;
  uint64_t source = 0;    // the picture's or the text's id
  uint32_t tint = 0;      // RGB baked into the drawing
  int32_t shape[8] = {};  // what else decides the pixels: sizes, offsets, source rectangle

  bool operator==(const DrawingKey& other) const;
};

struct DrawingKeyHash {
  size_t operator()(const DrawingKey& key) const;
};

struct Drawing {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
};

class DrawingCache {
 public:
  static constexpr size_t kDefaultMaxBytes = 32u << 20;
  static constexpr int kMaxSide = 4096;

  explicit DrawingCache(SDL_Renderer* renderer, size_t maxBytes = kDefaultMaxBytes)
      : renderer_(renderer), maxBytes_(maxBytes) {}
  ~DrawingCache();
  DrawingCache(const DrawingCache&) = delete;
  DrawingCache& operator=(const DrawingCache&) = delete;

  // Starts a frame: what the last one asked for becomes what a drawing must have been asked
  // for before it is made.
  void BeginFrame();
  // The drawing of `key`, made now by `paint` (which draws it into the current render target,
  // a cleared width x height texture) when it was asked for the frame before. nullptr: draw
  // directly this time.
  const Drawing* Get(const DrawingKey& key, int width, int height, const std::function<void()>& paint);

  size_t Bytes() const { return bytes_; }
  size_t MaxBytes() const { return maxBytes_; }
  size_t Count() const { return byKey_.size(); }

 private:
  struct Entry {
    DrawingKey key;
    Drawing drawing;
    long long lastFrame = 0;
  };
  const Drawing* Make(const DrawingKey& key, int width, int height, const std::function<void()>& paint);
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
