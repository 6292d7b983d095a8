/*
 * Small conversions and calculations for drawing: engine colours, rectangles and Text components
 * become the values that SDL and the text renderer take. The functions keep no state of their own,
 * but the tint, fade and blend mode they set stay on the texture or renderer passed in. FillRect
 * therefore expects a renderer that normally blends.
 */
#include "desktop/render_helpers.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/text_measurer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace desktop {

// `alpha` multiplies the colour's own alpha before clamping: 0.5 with an alpha of 1 gives 127.5,
// which rounds to 128.
SDL_Color ToSdl(const engine::Color& color, float alpha) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(engine::Clamp01(v) * 255)); };
  return {byte(color.r), byte(color.g), byte(color.b), byte(color.a * alpha)};
}

float ScaleOf(const engine::Affine2D& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

// Rounds the edges and not the size, so rectangles that share an edge still meet without a gap or
// overlap. With x 0.4 and w 1.2 the edges 0.4 and 1.6 become 0 and 2, a width of 2.
SDL_Rect RoundRect(const SDL_FRect& r) {
  int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
  return {x, y, static_cast<int>(std::lround(r.x + r.w)) - x, static_cast<int>(std::lround(r.y + r.h)) - y};
}

engine::Vec2 EdgePoint(const engine::Rect& r, float angle) {
  engine::Vec2 c = r.center();
  float dx = std::cos(angle), dy = std::sin(angle);
  // tx and ty are the distances along the ray to the vertical and the horizontal sides; the nearer
  // one is where it leaves. A ray parallel to a pair of sides gets 1e30, so the other pair
  // decides: a 200 x 100 rectangle at angle 0 gives 100.
  float tx = std::fabs(dx) > 1e-6f ? r.width * 0.5f / std::fabs(dx) : 1e30f;
  float ty = std::fabs(dy) > 1e-6f ? r.height * 0.5f / std::fabs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

SDL_Rect StretchedInside(const SDL_Rect& inside, const SDL_Rect& source, int width, int height) {
  if (inside.w <= 0 || inside.h <= 0 || source.w <= 0 || source.h <= 0) return {};
  auto map = [](int texel, int from, int size, int to) { return static_cast<double>(texel - from) * to / size; };
  // Rounds inwards and then gives up one more pixel on each side. Texels 10 to 90 of a source 100
  // wide, drawn 200 wide, map to 20 and 180 and leave 21 to 179.
  int left = static_cast<int>(std::ceil(map(inside.x, source.x, source.w, width))) + 1;
  int top = static_cast<int>(std::ceil(map(inside.y, source.y, source.h, height))) + 1;
  int right = static_cast<int>(std::floor(map(inside.x + inside.w, source.x, source.w, width))) - 1;
  int bottom = static_cast<int>(std::floor(map(inside.y + inside.h, source.y, source.h, height))) - 1;
  left = std::max(left, 0), top = std::max(top, 0), right = std::min(right, width), bottom = std::min(bottom, height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void Modulate(SDL_Texture* texture, SDL_Color color) {
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
}

void FillRect(SDL_Renderer* renderer, const SDL_FRect& rect, SDL_Color color) {
  if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
  SDL_RenderFillRectF(renderer, &rect);
  // Blending is the state the other drawing relies on, so it is put back after an opaque fill.
  if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

bool HidesItsGraphic(const engine::SceneObject& object) {
  auto* mask = object.GetComponent<engine::Mask>();
  return mask && mask->IsEnabled() && !mask->showMaskGraphic;
}

TextRequest RequestFor(const engine::Text& text, float fontSize, float renderScale, float wrapWidth) {
  TextRequest request;
  request.text = text.text;
  request.fontSize = fontSize;
  request.renderScale = renderScale;
  request.bold = text.bold;
  // A right-to-left-aware text that is not told its direction finds it from its letters.
  request.direction = text.isRightToLeft ? BaseDirection::RightToLeft
                      : text.kind == engine::Text::Kind::RtlAware ? BaseDirection::Auto
                                                                  : BaseDirection::LeftToRight;
  request.wrapWidth = wrapWidth;
  request.lineSpacing = text.lineSpacing;
  // Alignments count in rows of three, so the remainder is the horizontal part: 5 gives 2, the
  // right. SceneRenderer::DrawText splits the value the same way.
  request.align = static_cast<LineAlign>(static_cast<int>(text.alignment) % 3);
  request.color = text.color;
  request.gradient = text.gradient;
  request.gradientTop = text.gradientTop;
  request.gradientBottom = text.gradientBottom;
  return request;
}

}  // namespace desktop
