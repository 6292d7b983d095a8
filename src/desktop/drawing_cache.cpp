/*
 * Serves finished textures from a list ordered by last use, with a map from each key to its place
 * in that list. Get and Strip look there first, then ask MakeRoom for space and let Make render
 * the texture and record it. BeginFrame has to run once per frame, because both the wait before
 * making a drawing and the protection from eviction compare frames. A returned pointer holds at
 * least until the next BeginFrame, since nothing used in the current frame is dropped.
 */
#include "desktop/drawing_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/log.h"

namespace desktop {

bool DrawingKey::operator==(const DrawingKey& other) const {
  // Fields are compared one by one because the struct has padding after `kind`; the int32_t array
  // has none, so comparing its bytes is exact.
  return kind == other.kind && source == other.source && tint == other.tint &&
         std::memcmp(shape, other.shape, sizeof shape) == 0;
}

// Takes in the same fields as operator==; a field added there belongs here too, or different keys
// will pile up in one bucket. Each step multiplies after the xor, so the order of the values
// counts.
size_t DrawingKeyHash::operator()(const DrawingKey& key) const {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<uint64_t>(key.kind));
  mix(key.source);
  mix(key.tint);
  for (int32_t v : key.shape) mix(static_cast<uint32_t>(v));
  return static_cast<size_t>(h);
}

size_t DrawingCache::BoundFor(int screenWidth, int screenHeight) {
  // A 1920 x 1080 screen takes 8,294,400 bytes, so the bound is 49,766,400. At 800 x 600 six
  // screens are 11,520,000 bytes and the 16 MB floor wins, as it does for zero or negative sizes.
  size_t screen = static_cast<size_t>(std::max(screenWidth, 0)) * static_cast<size_t>(std::max(screenHeight, 0)) * 4;
  return std::max<size_t>(6 * screen, 16u << 20);
}

DrawingCache::~DrawingCache() {
  // Textures die with their renderer, so the cache must be destroyed before it.
  for (Entry& entry : recent_) SDL_DestroyTexture(entry.drawing.texture);
}

void DrawingCache::BeginFrame() {
  ++frame_;
  askedLastFrame_.swap(askedThisFrame_);
  askedThisFrame_.clear();
}

const Drawing* DrawingCache::Find(const DrawingKey& key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return nullptr;
  it->second->lastFrame = frame_;
  // Splicing moves the node without invalidating iterators, so the map entry stays right.
  recent_.splice(recent_.begin(), recent_, it->second);
  return &it->second->drawing;
}

const Drawing* DrawingCache::Get(const DrawingKey& key, const Drawing& shape, const std::function<bool()>& paint) {
  if (const Drawing* found = Find(key)) return found;
  // Noted even when the request is refused below, so a steady caller can succeed a frame later. A
  // key first asked for in frame 10 is made in frame 11; skipping frame 11 starts the wait again.
  askedThisFrame_.insert(key);
  if (!askedLastFrame_.count(key)) return nullptr;
  if (shape.width <= 0 || shape.height <= 0 || shape.width > kMaxSide || shape.height > kMaxSide) return nullptr;
  // Beyond the bound even without the drawings of older frames: this one draws directly.
  if (!MakeRoom(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height) * 4)) return nullptr;
  return Make(key, shape, paint);
}

const Drawing* DrawingCache::Strip(SDL_Color color, int width) {
  DrawingKey key;
  key.kind = DrawingKey::Kind::Strip;
  key.tint = (Uint32(color.r) << 16) | (Uint32(color.g) << 8) | color.b;
  // Widths in steps of 256 pixels, so fills of a few widths share a strip.
  width = (std::max(width, 1) + 255) / 256 * 256;
  key.shape[0] = width;
  if (const Drawing* found = Find(key)) return found;
  if (width > kMaxSide || !MakeRoom(static_cast<size_t>(width) * kStripHeight * 4)) return nullptr;
  // Strips skip the two-frame wait of Get and are made on first request.
  return Make(key, Drawing{nullptr, width, kStripHeight, SDL_PIXELFORMAT_RGB888, {0, 0, width, kStripHeight}}, [this, color] {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    return SDL_RenderClear(renderer_) == 0;
  });
}

// Expects that Find missed the key and MakeRoom granted the space. May run in the middle of a
// frame, so it saves the renderer's state around `paint`.
const Drawing* DrawingCache::Make(const DrawingKey& key, const Drawing& shape, const std::function<bool()>& paint) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, shape.format, SDL_TEXTUREACCESS_TARGET, shape.width, shape.height);
  if (!texture) {
    engine::LogWarning("Drawing", std::string("cannot make a drawing texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);  // drawn one to one
  // The frame's target, clip, blend mode and colour come back as they were.
  SDL_Texture* frame = SDL_GetRenderTarget(renderer_);
  SDL_Rect clip{};
  bool clipped = SDL_RenderIsClipEnabled(renderer_);
  if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetRenderDrawBlendMode(renderer_, &blend);
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
  SDL_SetRenderTarget(renderer_, texture);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  bool painted = paint();
  SDL_SetRenderTarget(renderer_, frame);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_SetRenderDrawColor(renderer_, r, g, b, a);
  // Tested only after the state is restored, so a failed paint does not disturb the frame either.
  if (!painted) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }

  Drawing drawing = shape;
  drawing.texture = texture;
  recent_.push_front(Entry{key, drawing, frame_});
  byKey_[key] = recent_.begin();
  // The same formula as in MakeRoom, which subtracts it again; the two must stay equal or the
  // total drifts.
  bytes_ += static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height) * 4;
  return &recent_.front().drawing;
}

bool DrawingCache::MakeRoom(size_t bytes) {
  // Refused up front, so a drawing that can never fit does not empty the cache.
  if (bytes > maxBytes_) return false;
  // The list is in order of use, so once the last entry belongs to this frame, so do all the
  // others. With a bound of 100, 90 held and 30 wanted, dropping an old 20 leaves 70 + 30 = 100,
  // which fits.
  while (bytes_ + bytes > maxBytes_ && !recent_.empty() && recent_.back().lastFrame < frame_) {
    Entry& oldest = recent_.back();
    bytes_ -= static_cast<size_t>(oldest.drawing.width) * static_cast<size_t>(oldest.drawing.height) * 4;
    SDL_DestroyTexture(oldest.drawing.texture);
    // `oldest` refers into the list, so its key is used before the node is popped.
    byKey_.erase(oldest.key);
    recent_.pop_back();
  }
  return bytes_ + bytes <= maxBytes_;
}

}  // namespace desktop
