// Sprite pictures as textures, decoded once (PNG, JPEG, SVG files through SDL_image, or
// encoded bytes of downloads and bundles) and kept by sprite id. A picture that cannot be read
// is logged once and drawn as nothing.
#pragma once

#include <SDL.h>

#include <unordered_map>

#include "engine/sprite.h"

namespace desktop {

struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
};

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // nullptr when the sprite has no readable picture.
  const SpriteTexture* Get(const engine::SpriteData& sprite);
  // A soft white dot for particles without a sprite.
  const SpriteTexture* Dot();
  size_t Count() const { return byId_.size(); }
  size_t Bytes() const;

 private:
  SDL_Surface* Decode(const engine::SpriteData& sprite);
  const SpriteTexture* Keep(uint64_t id, SDL_Surface* surface);

  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, SpriteTexture> byId_;
  SpriteTexture dot_;
};

}  // namespace desktop
