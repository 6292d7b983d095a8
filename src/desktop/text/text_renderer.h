// Draws laid-out text into textures: each line's pieces in visual order, every piece shaped in
// its own direction with its own face, emoji in their colours, the rest in the text colour or
// the vertical gradient. Textures are cached by text, size and style (alpha is applied when
// drawing, so fades do not re-render), least recently used first out.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "desktop/text/text_shaper.h"
#include "engine/math.h"

namespace desktop {

enum class LineAlign { Left, Center, Right };

struct TextRequest {
  std::string_view text;
  float fontSize = 48;     // layout units (canvas units for UI texts)
  float renderScale = 1;   // screen pixels per layout unit
  bool bold = false;
  BaseDirection direction = BaseDirection::LeftToRight;
  float wrapWidth = 0;     // layout units; 0 = no wrapping
  float lineSpacing = 1;
  LineAlign align = LineAlign::Center;
  engine::Color color = engine::Color::White();  // its alpha is ignored here
  bool gradient = false;
  engine::Color gradientTop, gradientBottom;
};

struct RenderedText {
  SDL_Texture* texture = nullptr;
  uint64_t id = 0;                // names this drawing of the text in other caches
  int width = 0, height = 0;      // texture pixels
  float padding = 0;              // pixels of room around the block on every side
  float blockWidth = 0, blockHeight = 0;  // pixels of the laid-out lines
};

struct TextCacheStats {
  long long hits = 0, misses = 0;
  size_t entries = 0, bytes = 0;
  double HitRate() const { return hits + misses > 0 ? double(hits) / double(hits + misses) : 0; }
};

class TextRenderer {
 public:
  static constexpr size_t kMaxEntries = 600;
  static constexpr size_t kMaxBytes = 16u << 20;

  TextRenderer(SDL_Renderer* renderer, std::shared_ptr<TextShaper> shaper);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The text drawn into a texture; nullptr for empty text or when nothing can be drawn.
  const RenderedText* Render(const TextRequest& request);
  // The same drawing into a surface the caller frees (tests and captures look at it directly).
  SDL_Surface* RenderSurface(const TextRequest& request, RenderedText& placement);

  TextCacheStats Stats() const;
  void ResetStats() { hits_ = misses_ = 0; }

 private:
  void Evict();

  SDL_Renderer* renderer_;
  std::shared_ptr<TextShaper> shaper_;
  using Entry = std::pair<std::string, RenderedText>;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
  size_t bytes_ = 0;
  long long hits_ = 0, misses_ = 0;
  uint64_t nextId_ = 1;
};

}  // namespace desktop
