/*
 * Loads sprite pictures into textures on first use and keeps them within a memory budget. On a
 * miss, Get has the picture decoded, whitened if a silhouette is wanted, and handed to Keep, which
 * uploads it, records what Inspect learns about its pixels and makes room through Evict. Entries
 * carry the frame they were last asked for, and those used in the current frame are not evicted. A
 * picture that cannot be read is stored without a texture, so it is neither decoded nor reported
 * again. The dot lives outside the map and the byte count.
 */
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

// Leaves the surface with the caller, who must free it whether or not the upload worked.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// Keep adds this amount and Evict subtracts it, so a picture's size must not change in between. A
// picture without a texture has size 0 by 0 and counts nothing.
size_t BytesOf(const SpriteTexture& picture) {
  return static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4;
}

// Steps by pitch because a row may be longer in memory than its pixels. The surface must have
// 32-bit pixels.
const Uint32* Row(const SDL_Surface* argb, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
}

// A large rectangle of opaque pixels around the centre (a rounded panel's inside): rows are
// added in pairs around the middle one while the centre stays opaque, and the best area kept.
SDL_Rect OpaqueInside(const SDL_Surface* argb) {
  int w = argb->w, h = argb->h, cx = w / 2, cy = h / 2;
  auto opaque = [&](int x, int y) { return (Row(argb, y)[x] >> 24) == 0xFF; };
  SDL_Rect best{};
  int left = 0, right = w - 1;
  // Row cy is tested twice at k = 0, which changes nothing. For an even height the top row is not
  // reached: with h = 4, cy is 2 and the rows covered are 1 to 3.
  for (int k = 0; cy - k >= 0 && cy + k < h; ++k) {
    for (int y : {cy - k, cy + k}) {
      // A pixel in the centre column that is not opaque ends the search with the best area from
      // the finished pairs, or an empty rectangle if the middle itself is not opaque.
      if (!opaque(cx, y)) return best;
      // Scans outwards from the centre, no further than earlier rows reached, so left..right only
      // narrows and is opaque in every row seen so far.
      int l = cx, r = cx;
      while (l > left && opaque(l - 1, y)) --l;
      while (r < right && opaque(r + 1, y)) ++r;
      left = std::max(left, l), right = std::min(right, r);
    }
    // Taller is not always larger: 5 rows of 41 make 205 and 7 rows of 30 make 210, so the taller
    // one wins here, but 7 rows of 29 make 203 and would not.
    if ((2 * k + 1) * (right - left + 1) > best.w * best.h) best = {left, cy - k, right - left + 1, 2 * k + 1};
  }
  return best;
}

// Whether every pixel is opaque or the same colour, and the opaque inside.
void Inspect(SDL_Surface* surface, SpriteTexture& picture) {
  // If the conversion fails or the picture is empty, the defaults in picture stay as they are. A
  // converted copy is freed here, while the surface passed in remains the caller's.
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return;
  if (argb->w <= 0 || argb->h <= 0) {
    if (argb != surface) SDL_FreeSurface(argb);
    return;
  }
  Uint32 first = Row(argb, 0)[0];
  bool opaque = true, uniform = true;
  // Stops after the first row by which both answers have become no.
  for (int y = 0; y < argb->h && (opaque || uniform); ++y) {
    const Uint32* row = Row(argb, y);
    for (int x = 0; x < argb->w; ++x) {
      opaque = opaque && (row[x] >> 24) == 0xFF;
      uniform = uniform && row[x] == first;
    }
  }
  picture.opaque = opaque || !surface->format->Amask;
  picture.uniform = uniform;
  picture.opaqueInside = picture.opaque ? SDL_Rect{0, 0, argb->w, argb->h} : OpaqueInside(argb);
  // This is the first pixel, so it speaks for the whole picture only when uniform is set:
  // 0xFF336699 gives 0x33, 0x66, 0x99 and 255.
  picture.colour = {Uint8(first >> 16), Uint8(first >> 8), Uint8(first), Uint8(picture.opaque ? 255 : first >> 24)};
  if (argb != surface) SDL_FreeSurface(argb);
}

}  // namespace

// Must run while the renderer still exists, since SDL frees a renderer's textures along with it.
TextureCache::~TextureCache() {
  for (auto& [id, entry] : byId_) SDL_DestroyTexture(entry.picture.texture);
  SDL_DestroyTexture(dot_.texture);
}

// Bytes in memory win over the file name, and null means neither could be read. The caller owns
// the surface. The bytes are read in place, which works because decoding finishes before the
// return.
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
    // Unlike IMG_Load_RW with its 1 above, the SVG loader leaves the stream open.
    SDL_RWclose(rw);
    return surface;
  }
  return IMG_Load(sprite.file.c_str());
}

// Every pixel white, keeping its alpha: the picture's outline, to be tinted.
SDL_Surface* TextureCache::Silhouette(SDL_Surface* decoded) {
  // The decoded surface is freed even if the conversion fails, so the caller must go on with the
  // result alone. A pixel 0x80336699 becomes 0x80FFFFFF, and multiplying white by a tint gives
  // exactly the tint.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (!argb) return nullptr;
  for (int y = 0; y < argb->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) row[x] |= 0x00FFFFFF;
  }
  return argb;
}

// Takes over the surface, which may be null. Get calls this only after finding no entry for the
// id, so no live texture is overwritten.
const SpriteTexture* TextureCache::Keep(uint64_t id, SDL_Surface* surface) {
  SpriteTexture picture;
  if (surface) {
    picture.texture = MakeTexture(renderer_, surface);
    picture.width = surface->w;
    picture.height = surface->h;
    Inspect(surface, picture);
    SDL_FreeSurface(surface);
  }
  // Clears the size as well when the upload failed, so the entry adds no bytes.
  if (!picture.texture) picture = {};
  // The new bytes are counted before Evict, so older pictures make room for this one, which is not
  // yet in the map and cannot be chosen.
  bytes_ += BytesOf(picture);
  Evict();
  Entry& kept = byId_[id] = Entry{picture, frame_};
  return kept.picture.texture ? &kept.picture : nullptr;
}

// Each round scans for the picture unused the longest. In frame 10, entries last used in frames
// 10, 7 and 3 go in the order 3, 7, and the one from frame 10 stays even if the budget is still
// exceeded. Entries without a texture are passed over, as removing them would free nothing and
// forget the failure.
void TextureCache::Evict() {
  while (bytes_ > maxBytes_) {
    auto oldest = byId_.end();
    for (auto it = byId_.begin(); it != byId_.end(); ++it)
      if (it->second.picture.texture && it->second.lastFrame < frame_ &&
          (oldest == byId_.end() || it->second.lastFrame < oldest->second.lastFrame))
        oldest = it;
    if (oldest == byId_.end()) return;  // every picture is in use this frame
    bytes_ -= BytesOf(oldest->second.picture);
    SDL_DestroyTexture(oldest->second.picture.texture);
    byId_.erase(oldest);
  }
}

const SpriteTexture* TextureCache::Get(const engine::SpriteData& sprite) {
  if (auto it = byId_.find(sprite.id); it != byId_.end()) {
    // Marking the entry with this frame is what protects it from Evict while it is being drawn.
    it->second.lastFrame = frame_;
    return it->second.picture.texture ? &it->second.picture : nullptr;
  }
  SDL_Surface* surface = Decode(sprite);
  if (surface && sprite.silhouette) surface = Silhouette(surface);
  if (!surface) {
    std::string source = sprite.file.empty() ? "its bytes" : sprite.file;
    engine::LogWarning(kTag, "cannot read the picture of \"" + sprite.key + "\" from " + source + ": " + IMG_GetError());
  }
  return Keep(sprite.id, surface);
}

// Built on first use and then reused; after a failure the next call tries again.
const SpriteTexture* TextureCache::Dot() {
  if (dot_.texture) return &dot_;
  constexpr int kSize = 64;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kSize; ++x) {
      // Maps pixel centres to -1..1, so column 0 lies at about -0.984 and column 63 at 0.984,
      // which keeps the dot symmetrical.
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      // Solid up to two thirds of the radius, then fading to 0 at the rim: distance 0.5 gives 1.5,
      // clamped to 1, and distance 5/6 gives 0.5.
      float edge = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * 3, 0.0f, 1.0f);
      row[x] = (static_cast<Uint32>(edge * 255) << 24) | 0xFFFFFF;
    }
  }
  dot_ = {MakeTexture(renderer_, surface), kSize, kSize};
  SDL_FreeSurface(surface);
  return dot_.texture ? &dot_ : nullptr;
}

}  // namespace desktop
