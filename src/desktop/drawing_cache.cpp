#include "desktop/drawing_cache.h"

#include <cstring>

#include "engine/log.h"

namespace desktop {

bool DrawingKey::operator==(const DrawingKey& other) const {
  return kind == other.kind && source == other.source && tint == other.tint &&
         std::memcmp(shape, other.shape, sizeof shape) == 0;
}

size_t DrawingKeyHash::operator()(const DrawingKey& key) const {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<uint64_t>(key.kind));
  mix(key.source);
  mix(key.tint);
  for (int32_t v : key.shape) mix(static_cast<uint32_t>(v));
  return static_cast<size_t>(h);
}

DrawingCache::~DrawingCache() {
  for (Entry& entry : recent_) SDL_DestroyTexture(entry.drawing.texture);
}

void DrawingCache::BeginFrame() {
  ++frame_;
  askedLastFrame_.swap(askedThisFrame_);
  askedThisFrame_.clear();
}

const Drawing* DrawingCache::Get(const DrawingKey& key, int width, int height, const std::function<void()>& paint) {
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    it->second->lastFrame = frame_;
    recent_.splice(recent_.begin(), recent_, it->second);
    return &it->second->drawing;
  }
  askedThisFrame_.insert(key);
  if (!askedLastFrame_.count(key)) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  // Beyond the bound even without the drawings of older frames: this one draws directly.
  if (!MakeRoom(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)) return nullptr;
  return Make(key, width, height, paint);
}

const Drawing* DrawingCache::Make(const DrawingKey& key, int width, int height, const std::function<void()>& paint) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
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
  paint();
  SDL_SetRenderTarget(renderer_, frame);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_SetRenderDrawColor(renderer_, r, g, b, a);

  recent_.push_front(Entry{key, Drawing{texture, width, height}, frame_});
  byKey_[key] = recent_.begin();
  bytes_ += static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  return &recent_.front().drawing;
}

bool DrawingCache::MakeRoom(size_t bytes) {
  if (bytes > maxBytes_) return false;
  while (bytes_ + bytes > maxBytes_ && !recent_.empty() && recent_.back().lastFrame < frame_) {
    Entry& oldest = recent_.back();
    bytes_ -= static_cast<size_t>(oldest.drawing.width) * static_cast<size_t>(oldest.drawing.height) * 4;
    SDL_DestroyTexture(oldest.drawing.texture);
    byKey_.erase(oldest.key);
    recent_.pop_back();
  }
  return bytes_ + bytes <= maxBytes_;
}

}  // namespace desktop
