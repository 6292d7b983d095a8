// The scene renderer's images: simple, nine-slice and filled.
#include <algorithm>
#include <cmath>

#include "desktop/drawing_cache.h"
#include "desktop/render_helpers.h"
#include "desktop/scene_renderer.h"
#include "desktop/texture_cache.h"
#include "engine/ui/image.h"

namespace desktop {

using engine::Rect;
using engine::Vec2;

void SceneRenderer::DrawImage(const engine::DrawItem& item, const engine::Image& image) {
  SDL_Color color = ToSdl(palette_->OfPicture(image.sprite, image.color), item.alpha);
  if (color.a == 0) return;
  const SpriteTexture* texture = image.sprite ? textures_.Get(*image.sprite) : nullptr;
  if (image.sprite && !texture) return;  // a picture that cannot be read draws nothing
  if (texture && texture->uniform && image.type != engine::Image::Type::Filled) {
    // One colour (the black screen behind dialogs): however it is stretched or sliced, a plain
    // rectangle, which skips resampling and blends fastest.
    auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
    const SDL_Color& c = texture->colour;
    DrawQuad({}, {image.DrawRect(item.localRect), {0, 0, 1, 1}}, item.toScreen,
             {times(color.r, c.r), times(color.g, c.g), times(color.b, c.b), times(color.a, c.a)});
    return;
  }
  if (image.type == engine::Image::Type::Sliced && texture && image.sprite->HasBorder()) {
    DrawSliced(item, image, *texture, color);
    return;
  }
  if (image.type == engine::Image::Type::Filled && image.fillAmount < 1) {
    DrawFilled(item, image, texture, color);
    return;
  }
  Quad quad{image.DrawRect(item.localRect), {0, 0, 1, 1}};
  if (texture) quad.source = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  DrawQuad(SourceOf(texture, image.sprite.get()), quad, item.toScreen, color);
}

void SceneRenderer::DrawSliced(const engine::DrawItem& item, const engine::Image& image, const SpriteTexture& texture,
                               SDL_Color color) {
  const engine::SpriteData& sprite = *image.sprite;
  Rect r = item.localRect;
  float texelsPerPixel = sprite.pixelSize.x > 0 ? texture.width / sprite.pixelSize.x : 1;
  float unitsPerPixel = sprite.pixelsPerUnit > 0 ? 100.0f / sprite.pixelsPerUnit : 1;
  // Borders: left, bottom, right, top; shrunk together when the rectangle is smaller than them.
  float left = sprite.border[0] * unitsPerPixel, bottom = sprite.border[1] * unitsPerPixel;
  float right = sprite.border[2] * unitsPerPixel, top = sprite.border[3] * unitsPerPixel;
  if (left + right > r.width && left + right > 0) {
    float f = r.width / (left + right);
    left *= f, right *= f;
  }
  if (bottom + top > r.height && bottom + top > 0) {
    float f = r.height / (bottom + top);
    bottom *= f, top *= f;
  }
  float tw = static_cast<float>(texture.width), th = static_cast<float>(texture.height);
  float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
  float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
  float us[4] = {0, sprite.border[0] * texelsPerPixel, tw - sprite.border[2] * texelsPerPixel, tw};
  float vs[4] = {th, th - sprite.border[1] * texelsPerPixel, sprite.border[3] * texelsPerPixel, 0};  // y down
  // One mesh over a 4x4 grid of shared corners: the nine patches meet without seams at any size,
  // scale or rotation (separate quads leave hairlines where their edges round differently).
  std::vector<Vec2> local, uv;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      local.push_back({xs[i], ys[j]});
      uv.push_back({us[i] / tw, vs[j] / th});
    }
  std::vector<int> indices;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0 || us[i + 1] - us[i] <= 0 || vs[j] - vs[j + 1] <= 0) continue;
      int a = j * 4 + i, b = a + 1, c = a + 5, d = a + 4;
      indices.insert(indices.end(), {a, b, c, a, c, d});
    }
  if (indices.empty()) return;
  const engine::Affine2D& m = item.toScreen;
  if (m.b == 0 && m.c == 0 && CopySliced(sprite, texture, m, local, uv, indices, color)) return;
  DrawPolygon(texture.texture, local, uv, indices, m, color);
}

bool SceneRenderer::CopySliced(const engine::SpriteData& sprite, const SpriteTexture& picture, const engine::Affine2D& m,
                               const std::vector<Vec2>& local, const std::vector<Vec2>& uv, const std::vector<int>& indices,
                               SDL_Color color) {
  // The mesh's corners on the screen (an axis-aligned grid) and the whole pixels around them.
  Vec2 low = m.Apply(local.front()), high = m.Apply(local.back());
  if (low.x > high.x) std::swap(low.x, high.x);
  if (low.y > high.y) std::swap(low.y, high.y);
  float originX = std::floor(low.x), originY = std::floor(low.y);
  SDL_Rect place{static_cast<int>(originX), static_cast<int>(originY), static_cast<int>(std::ceil(high.x) - originX),
                 static_cast<int>(std::ceil(high.y) - originY)};
  DrawingKey key;
  key.kind = DrawingKey::Kind::Sliced;
  key.source = sprite.id;
  key.tint = PackArgb(color);
  // The grid lines relative to the drawing's origin, to 1/256 of a pixel.
  for (int i = 0; i < 4; ++i) {
    key.shape[i] = static_cast<int32_t>(std::lround((m.Apply(local[i]).x - originX) * 256));
    key.shape[4 + i] = static_cast<int32_t>(std::lround((m.Apply(local[i * 4]).y - originY) * 256));
  }
  // Its edges are cleared pixels where the mesh does not reach: it keeps its alpha.
  Drawing made{nullptr, place.w, place.h};
  if (color.a == 255) made.opaqueInside = OpaqueCentre(picture, m, local, uv, {originX, originY});
  SDL_Texture* texture = picture.texture;
  const Drawing* drawing = drawings_.Get(key, made, [&] {
    // The tinted and faded pixels as they are; blending comes when copying.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    bool painted = DrawPolygon(texture, local, uv, indices, m, color, {originX, originY});
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return painted;
  });
  if (!drawing) return false;
  CopyDrawing(*drawing, place, 255);
  return true;
}

SDL_Rect SceneRenderer::OpaqueCentre(const SpriteTexture& picture, const engine::Affine2D& m, const std::vector<Vec2>& local,
                                     const std::vector<Vec2>& uv, Vec2 origin) {
  // The centre patch runs from grid corner 5 to corner 10; its texels, y down.
  float u0 = uv[5].x * picture.width, u1 = uv[10].x * picture.width;
  float v0 = uv[10].y * picture.height, v1 = uv[5].y * picture.height;
  const SDL_Rect& in = picture.opaqueInside;
  if (u0 < in.x || v0 < in.y || u1 > in.x + in.w || v1 > in.y + in.h) return {};
  Vec2 a = m.Apply(local[5]) - origin, b = m.Apply(local[10]) - origin;
  // A pixel in from each edge, where the patches around it begin.
  int left = static_cast<int>(std::ceil(std::min(a.x, b.x))) + 1, right = static_cast<int>(std::floor(std::max(a.x, b.x))) - 1;
  int top = static_cast<int>(std::ceil(std::min(a.y, b.y))) + 1, bottom = static_cast<int>(std::floor(std::max(a.y, b.y))) - 1;
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void SceneRenderer::DrawFilled(const engine::DrawItem& item, const engine::Image& image, const SpriteTexture* texture,
                               SDL_Color color) {
  float amount = engine::Clamp01(image.fillAmount);
  if (amount <= 0) return;
  Rect r = image.DrawRect(item.localRect);
  float tw = texture ? static_cast<float>(texture->width) : 1, th = texture ? static_cast<float>(texture->height) : 1;
  Source source = SourceOf(texture, image.sprite.get());
  using Method = engine::Image::FillMethod;
  if (image.fillMethod == Method::Horizontal) {
    bool fromRight = image.fillOrigin == 1;
    Quad quad{{r.x + (fromRight ? r.width * (1 - amount) : 0), r.y, r.width * amount, r.height},
              {fromRight ? tw * (1 - amount) : 0, 0, tw * amount, th}};
    DrawQuad(source, quad, item.toScreen, color);
    return;
  }
  if (image.fillMethod == Method::Vertical) {
    bool fromTop = image.fillOrigin == 1;
    Quad quad{{r.x, r.y + (fromTop ? r.height * (1 - amount) : 0), r.width, r.height * amount},
              {0, fromTop ? 0 : th * (1 - amount), tw, th * amount}};
    DrawQuad(source, quad, item.toScreen, color);
    return;
  }
  // Radial: a fan from the centre, sweeping from the origin side, clockwise or not.
  static constexpr float kOriginAngle[4] = {-90, 0, 90, 180};
  float start = kOriginAngle[std::clamp(image.fillOrigin, 0, 3)] * kPi / 180;
  float direction = image.fillClockwise ? -1.0f : 1.0f;
  float sweep = 2 * kPi * amount;
  std::vector<float> steps = {0, sweep};
  for (Vec2 corner : {Vec2{1, 1}, Vec2{-1, 1}, Vec2{-1, -1}, Vec2{1, -1}}) {
    float angle = std::atan2(corner.y * r.height, corner.x * r.width);
    float s = std::fmod((angle - start) * direction + 4 * kPi, 2 * kPi);
    if (s > 0 && s < sweep) steps.push_back(s);
  }
  std::sort(steps.begin(), steps.end());
  std::vector<Vec2> points = {r.center()}, uv;
  for (float s : steps) points.push_back(EdgePoint(r, start + direction * s));
  std::vector<int> indices;
  for (size_t i = 1; i + 1 < points.size(); ++i) indices.insert(indices.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
  for (Vec2 p : points) uv.push_back({(p.x - r.x) / r.width, 1 - (p.y - r.y) / r.height});
  DrawPolygon(source.texture, points, uv, indices, item.toScreen, color);
}

}  // namespace desktop
