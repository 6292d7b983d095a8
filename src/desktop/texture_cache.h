// Sprite pictures as textures, decoded once (PNG, JPEG, SVG files through SDL_image, or
// encoded bytes of downloads and bundles) and kept by sprite id. A picture that cannot be read
// is logged once and drawn as nothing. Beyond the byte bound the pictures unused for longest go
// (to be decoded again when they show again), never one the current frame has used.
#pragma once

#include <SDL.h>

#include <unordered_map>

#include "engine/sprite.h"

namespace desktop {

struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  bool opaque = false;   // every pixel fully opaque: what it covers need not be drawn
  bool uniform = false;  // every pixel the same `colour`: drawn as a plain rectangle
  SDL_Color colour{};
  SDL_Rect opaqueInside{};  // a rectangle around the centre whose every pixel is opaque (may be empty)
};

class TextureCache {
 public:
  static constexpr size_t kDefaultMaxBytes = 48u << 20;

  explicit TextureCache(SDL_Renderer* renderer, size_t maxBytes = kDefaultMaxBytes)
      : renderer_(renderer), maxBytes_(maxBytes) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Starts a frame: the pictures it uses stay until it ends.
  void BeginFrame() { ++frame_; }
  // nullptr when the sprite has no readable picture.
  const SpriteTexture* Get(const engine::SpriteData& sprite);
  // A soft white dot for particles without a sprite.
  const SpriteTexture* Dot();
  size_t Count() const { return byId_.size(); }
  size_t Bytes() const { return bytes_; }

 private:
  struct Entry {
    SpriteTexture picture;
    long long lastFrame = 0;
  };
  SDL_Surface* Decode(const engine::SpriteData& sprite);
  static SDL_Surface* Silhouette(SDL_Surface* decoded);
  const SpriteTexture* Keep(uint64_t id, SDL_Surface* surface);
  void Evict();

  SDL_Renderer* renderer_;
  size_t maxBytes_;
  size_t bytes_ = 0;
  long long frame_ = 0;
  std::unordered_map<uint64_t, Entry> byId_;
  SpriteTexture dot_;
};

}  // namespace desktop
