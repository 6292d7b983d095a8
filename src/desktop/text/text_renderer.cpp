/*
 * Turns text requests into SDL textures and keeps them in a least-recently-used cache. Render
 * looks a request up by key and, on a miss, has RenderSurface draw the block on a surface, then
 * uploads it. RenderSurface takes its line breaks from the shaper's layout, whose size does not
 * depend on the render scale, but measures and draws each segment again at the real pixel size.
 * The list recent_ holds the entries in order of use, byKey_ points into it and bytes_ sums their
 * pixel memory, so the three must change together.
 */
#include "desktop/text/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace desktop {

namespace {

// RenderSurface refuses a block wider or taller than this before it takes any pixel memory.
constexpr int kMaxTextureSide = 8192;

// Clamps each channel to 0..1 and rounds it to a byte, in ARGB8888 order: (1, 0.5, 0, 1) gives
// 0xFFFF8000, since 127.5 rounds up to 128.
Uint32 Pack(float r, float g, float b, float a) {
  auto byte = [](float v) { return static_cast<Uint32>(std::lround(engine::Clamp01(v) * 255)); };
  return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// Draws `src` over `dst` at (x, y). With `tint` the source is a coverage mask drawn in the row
// colours of `rowColors`; otherwise its own colours are kept (emoji). Straight alpha.
void Composite(const SDL_Surface* src, SDL_Surface* dst, int x, int y, const std::vector<engine::Color>* rowColors) {
  // Both surfaces must be 32-bit ARGB, and rowColors needs an entry for every row of dst because
  // it is indexed by the destination row. Pixels that fall outside dst are skipped, so x and y may
  // be negative.
  for (int sy = 0; sy < src->h; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= dst->h) continue;
    auto* srcRow = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
    auto* dstRow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int sx = 0; sx < src->w; ++sx) {
      int dx = x + sx;
      if (dx < 0 || dx >= dst->w) continue;
      Uint32 s = srcRow[sx];
      float sa = float(s >> 24) / 255.0f;
      if (sa <= 0) continue;
      float sr, sg, sb;
      if (rowColors) {
        const engine::Color& c = (*rowColors)[dy];
        sr = c.r, sg = c.g, sb = c.b, sa *= c.a;
      } else {
        sr = float((s >> 16) & 0xFF) / 255.0f, sg = float((s >> 8) & 0xFF) / 255.0f, sb = float(s & 0xFF) / 255.0f;
      }
      Uint32 d = dstRow[dx];
      float da = float(d >> 24) / 255.0f;
      // The colour is divided by the resulting alpha because it is stored unmultiplied. Half
      // coverage over an empty pixel gives alpha 0.5 and (c * 0.5 + 0) / 0.5 = c, the full text
      // colour. The test for zero is needed because the row colour's alpha may have brought sa
      // down to 0.
      float outA = sa + da * (1 - sa);
      auto mix = [&](float sc, float dc) { return outA > 0 ? (sc * sa + dc * da * (1 - sa)) / outA : sc; };
      dstRow[dx] = Pack(mix(sr, float((d >> 16) & 0xFF) / 255.0f), mix(sg, float((d >> 8) & 0xFF) / 255.0f),
                        mix(sb, float(d & 0xFF) / 255.0f), outA);
    }
  }
}

// Takes over the surface: the caller frees only what comes back, which is the same surface or a
// converted one. Null comes back for null input or a failed conversion, and the input is freed in
// the latter case too.
SDL_Surface* ToArgb(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  return converted;
}

// Holds whatever changes the pixels. Font size stands beside pixel size because it sets the line
// breaks: size 24 at scale 2 and size 48 at scale 1 both draw at 48 pixels but are laid out at 24
// and 48. The text colour goes in with alpha 1, so fades share one entry, and gradient colours
// count as 0 while the gradient is off. A new request field that affects the drawing must be added
// here.
std::string CacheKey(const TextRequest& r, int pixelSize) {
  std::string key(r.text);
  char buffer[160];
  auto hex = [](const engine::Color& c) { return Pack(c.r, c.g, c.b, c.a); };
  std::snprintf(buffer, sizeof buffer, "\x1f%d|%.2f|%d%d|%.1f|%.2f|%d|%08x|%d|%08x|%08x", pixelSize, r.fontSize,
                r.bold, static_cast<int>(r.direction), r.wrapWidth, r.lineSpacing, static_cast<int>(r.align),
                hex(r.color.WithAlpha(1)), r.gradient, r.gradient ? hex(r.gradientTop) : 0,
                r.gradient ? hex(r.gradientBottom) : 0);
  return key + buffer;
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::shared_ptr<TextShaper> shaper)
    : renderer_(renderer), shaper_(std::move(shaper)) {}

// The renderer is borrowed and must still exist here, because SDL frees a renderer's textures
// along with it.
TextRenderer::~TextRenderer() {
  for (auto& [key, text] : recent_) SDL_DestroyTexture(text.texture);
}

// Fills placement only on success; the early returns leave it as it was.
SDL_Surface* TextRenderer::RenderSurface(const TextRequest& request, RenderedText& placement) {
  if (request.text.empty() || request.fontSize <= 0) return nullptr;
  LayoutScale scale = LayoutScaleFor(request.fontSize);
  // The wrap width is converted to the layout's pixels: font size 0.5 is laid out at 24 pixels, 48
  // per unit, so a wrap width of 10 becomes 480. Holding the shared pointer keeps the layout alive
  // even if the shaper drops it from its cache.
  auto layout = shaper_->Layout(request.text, scale.pixelSize, request.bold, request.direction,
                                request.wrapWidth > 0 ? request.wrapWidth * scale.unitsToPixels : 0);
  int pixelSize = std::max(1, static_cast<int>(std::lround(request.fontSize * request.renderScale)));
  float lineHeight = TextShaper::LineHeight(static_cast<float>(pixelSize), request.lineSpacing);
  float baseline = TextShaper::Baseline(static_cast<float>(pixelSize), request.lineSpacing);

  // The widths stored in the layout belong to its own size, so every line is measured again at the
  // draw size.
  std::vector<float> lineWidths;
  float blockWidth = 0;
  for (const TextLine& line : layout->lines) {
    float width = 0;
    for (const TextSegment& segment : line.segments) width += shaper_->Width(segment, pixelSize, request.bold);
    lineWidths.push_back(width);
    blockWidth = std::max(blockWidth, width);
  }
  float blockHeight = lineHeight * static_cast<float>(layout->lines.size());
  // Room for glyph parts that reach past their advance or line box. At 96 pixels this is
  // ceil(28.8) + 2 = 31 on each side.
  int padding = static_cast<int>(std::ceil(pixelSize * 0.3f)) + 2;
  int width = static_cast<int>(std::ceil(blockWidth)) + 2 * padding;
  int height = static_cast<int>(std::ceil(blockHeight)) + 2 * padding;
  // Text of nothing but spaces ends here, because the shaper trims trailing spaces and leaves a
  // line of width 0.
  if (blockWidth <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;

  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!block) return nullptr;
  // Row colours; the transparent pixels carry them too, so filtering does not darken edges.
  std::vector<engine::Color> rows(height);
  for (int y = 0; y < height; ++y) {
    // Samples the gradient at the middle of each pixel row. With a block 100 high and padding 10,
    // row 10 gives 0.005 and row 109 gives 0.995; padding rows clamp to the end colours.
    float t = blockHeight > 0 ? engine::Clamp01((static_cast<float>(y - padding) + 0.5f) / blockHeight) : 0;
    engine::Color base = request.gradient ? engine::Lerp(request.gradientTop, request.gradientBottom, t) : engine::Color::White();
    rows[y] = base * request.color.WithAlpha(1);
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(block->pixels) + y * block->pitch);
    std::fill(row, row + width, Pack(rows[y].r, rows[y].g, rows[y].b, 0));
  }

  FontLibrary& fonts = shaper_->Fonts();
  for (size_t l = 0; l < layout->lines.size(); ++l) {
    const TextLine& line = layout->lines[l];
    // Lines are aligned within the widest line, not within the wrap width: a line of 120 in a
    // block of 200 has slack 80 and starts 40 in when centred, 80 in when right-aligned.
    float slack = blockWidth - lineWidths[l];
    float x = static_cast<float>(padding) +
              (request.align == LineAlign::Left ? 0 : request.align == LineAlign::Center ? slack * 0.5f : slack);
    float lineBaseline = static_cast<float>(padding) + lineHeight * static_cast<float>(l) + baseline;
    for (const TextSegment& segment : line.segments) {
      float advance = shaper_->Width(segment, pixelSize, request.bold);
      TTF_Font* font = shaper_->PreparedFont(segment.face, segment.rightToLeft, pixelSize, request.bold);
      if (font) {
        // Drawn in white so that the alpha of ordinary glyphs serves as the coverage mask
        // Composite tints.
        SDL_Surface* glyphs = ToArgb(TTF_RenderUTF8_Blended(font, segment.utf8.c_str(), SDL_Color{255, 255, 255, 255}));
        if (glyphs && segment.face == Face::Emoji) {
          float scale = fonts.EmojiScale(pixelSize, request.bold);
          int w = std::max(1, static_cast<int>(std::lround(glyphs->w * scale)));
          int h = std::max(1, static_cast<int>(std::lround(glyphs->h * scale)));
          SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
          if (scaled && SDL_SoftStretchLinear(glyphs, nullptr, scaled, nullptr) == 0) {
            // The 0.357 undoes the same term in TextShaper::Baseline, which leaves the middle of
            // the line, so the emoji is centred there whatever its own height.
            float capCentre = lineBaseline - static_cast<float>(pixelSize) * 0.357f;
            Composite(scaled, block, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(capCentre - h * 0.5f)), nullptr);
          }
          SDL_FreeSurface(scaled);
        } else if (glyphs) {
          // The rendered surface begins one font ascent above the baseline, hence the subtraction.
          Composite(glyphs, block, static_cast<int>(std::lround(x)),
                    static_cast<int>(std::lround(lineBaseline - static_cast<float>(TTF_FontAscent(font)))), &rows);
        }
        SDL_FreeSurface(glyphs);
      }
      // Moves on by the shaper's width, not the surface's, so the pieces add up to the line width
      // used for alignment.
      x += advance;
    }
  }
  placement.width = width;
  placement.height = height;
  placement.padding = static_cast<float>(padding);
  placement.blockWidth = blockWidth;
  placement.blockHeight = blockHeight;
  return block;
}

// The result points into a list node, which stays put while entries are reordered. It holds until
// that entry is evicted, which a later Render may do, so callers should not keep it.
const RenderedText* TextRenderer::Render(const TextRequest& request) {
  int pixelSize = std::max(1, static_cast<int>(std::lround(request.fontSize * request.renderScale)));
  std::string key = CacheKey(request, pixelSize);
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    ++hits_;
    // Splicing relinks the node without copying it, so the iterator in byKey_ stays valid.
    recent_.splice(recent_.begin(), recent_, it->second);
    return &it->second->second;
  }
  ++misses_;
  RenderedText rendered;
  SDL_Surface* surface = RenderSurface(request, rendered);
  // Failures are not cached: the same request is tried again next time and counts as another miss.
  if (!surface) return nullptr;
  rendered.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!rendered.texture) {
    engine::LogError("Text", std::string("cannot make a text texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(rendered.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(rendered.texture, SDL_ScaleModeLinear);
  // Text ids stand apart from picture ids (which count up from 1) in the drawing cache.
  rendered.id = (uint64_t{1} << 63) | nextId_++;
  bytes_ += static_cast<size_t>(rendered.width) * static_cast<size_t>(rendered.height) * 4;
  recent_.emplace_front(std::move(key), rendered);
  // The local key has been moved from, so the map takes its copy from the list entry.
  byKey_[recent_.front().first] = recent_.begin();
  Evict();
  return &recent_.front().second;
}

void TextRenderer::Evict() {
  // The newest entry always stays, even when it alone exceeds kMaxBytes, because Render is about
  // to return a pointer to it.
  while (recent_.size() > 1 && (recent_.size() > kMaxEntries || bytes_ > kMaxBytes)) {
    auto& [key, text] = recent_.back();
    bytes_ -= static_cast<size_t>(text.width) * static_cast<size_t>(text.height) * 4;
    SDL_DestroyTexture(text.texture);
    // key refers into the list node, so the map entry has to go before the node does.
    byKey_.erase(key);
    recent_.pop_back();
  }
}

TextCacheStats TextRenderer::Stats() const { return {hits_, misses_, recent_.size(), bytes_}; }

}  // namespace desktop
