#include "desktop/texture_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"

namespace desktop {

namespace {

constexpr const char* kTag = "Textures";

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

}  // namespace

TextureCache::~TextureCache() {
  for (auto& [id, entry] : byId_) SDL_DestroyTexture(entry.texture);
  SDL_DestroyTexture(dot_.texture);
}

SDL_Surface* TextureCache::Decode(const engine::SpriteData& sprite) {
  if (sprite.bytes && !sprite.bytes->empty()) {
    SDL_RWops* rw = SDL_RWFromConstMem(sprite.bytes->data(), static_cast<int>(sprite.bytes->size()));
    return IMG_Load_RW(rw, 1);
  }
  if (sprite.file.empty()) return nullptr;
  if (EndsWith(sprite.file, ".svg")) {
    // Vector pictures are drawn at the size the manifest gives them.
    SDL_RWops* rw = SDL_RWFromFile(sprite.file.c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, static_cast<int>(sprite.pixelSize.x), static_cast<int>(sprite.pixelSize.y));
    SDL_RWclose(rw);
    return surface;
  }
  return IMG_Load(sprite.file.c_str());
}

const SpriteTexture* TextureCache::Keep(uint64_t id, SDL_Surface* surface) {
  SpriteTexture entry;
  if (surface) {
    entry.texture = MakeTexture(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
  }
  auto& kept = byId_[id] = entry;
  return kept.texture ? &kept : nullptr;
}

const SpriteTexture* TextureCache::Get(const engine::SpriteData& sprite) {
  if (auto it = byId_.find(sprite.id); it != byId_.end()) return it->second.texture ? &it->second : nullptr;
  SDL_Surface* surface = Decode(sprite);
  if (!surface) {
    std::string source = sprite.file.empty() ? "its bytes" : sprite.file;
    engine::LogWarning(kTag, "cannot read the picture of \"" + sprite.key + "\" from " + source + ": " + IMG_GetError());
  }
  return Keep(sprite.id, surface);
}

size_t TextureCache::Bytes() const {
  size_t bytes = 0;
  for (auto& [id, entry] : byId_) bytes += static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height) * 4;
  return bytes;
}

const SpriteTexture* TextureCache::Dot() {
  if (dot_.texture) return &dot_;
  constexpr int kSize = 64;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      float edge = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * 3, 0.0f, 1.0f);
      row[x] = (static_cast<Uint32>(edge * 255) << 24) | 0xFFFFFF;
    }
  }
  dot_ = {MakeTexture(renderer_, surface), kSize, kSize};
  SDL_FreeSurface(surface);
  return dot_.texture ? &dot_ : nullptr;
}

}  // namespace desktop
