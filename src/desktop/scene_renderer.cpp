#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "desktop/text/text_renderer.h"
#include "desktop/texture_cache.h"
#include "engine/runtime.h"
#include "engine/text_measurer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"

namespace desktop {

namespace {

using engine::Affine2D;
using engine::Rect;
using engine::Vec2;

constexpr float kPi = 3.14159265358979f;

SDL_Color ToSdl(const engine::Color& color, float alpha) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(engine::Clamp01(v) * 255)); };
  return {byte(color.r), byte(color.g), byte(color.b), byte(color.a * alpha)};
}

float ScaleOf(const Affine2D& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

SDL_Rect RoundRect(const SDL_FRect& r) {
  int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
  return {x, y, static_cast<int>(std::lround(r.x + r.w)) - x, static_cast<int>(std::lround(r.y + r.h)) - y};
}

// The point where a ray from the centre of `r` at `angle` (radians, y up) leaves the rectangle.
Vec2 EdgePoint(const Rect& r, float angle) {
  Vec2 c = r.center();
  float dx = std::cos(angle), dy = std::sin(angle);
  float tx = std::fabs(dx) > 1e-6f ? r.width * 0.5f / std::fabs(dx) : 1e30f;
  float ty = std::fabs(dy) > 1e-6f ? r.height * 0.5f / std::fabs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

float QuantizedRenderScale(float itemScale, float canvasScale) {
  if (canvasScale <= 0 || itemScale <= 0) return itemScale;
  float steps = std::ceil(std::log2(itemScale / canvasScale) * 4 - 0.02f);
  return canvasScale * std::exp2(steps / 4);
}

bool SceneRenderer::CoversScreen(const engine::DrawItem& item, Vec2 screen) const {
  if (item.kind != engine::DrawItem::Kind::Image || item.clipped) return false;
  auto& image = static_cast<const engine::Image&>(*item.component);
  if (image.sprite || image.color.a * item.alpha < 1 || (image.type == engine::Image::Type::Filled && image.fillAmount < 1))
    return false;
  const Affine2D& m = item.toScreen;
  if (m.b != 0 || m.c != 0) return false;
  Rect bounds = engine::ScreenBounds(m, item.localRect);
  return bounds.x <= 0 && bounds.y <= 0 && bounds.x + bounds.width >= screen.x && bounds.y + bounds.height >= screen.y;
}

void SceneRenderer::Draw(engine::Runtime& runtime) {
  ++figures_.framesDrawn;
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
  engine::BuildDrawList(runtime, items_);
  engine::Camera* camera = runtime.MainCamera();
  worldToScreen_ = camera ? camera->WorldToScreen(runtime.ScreenSize()) : Affine2D{};
  // A full-screen opaque background makes clearing the frame first wasted work.
  if (items_.empty() || !CoversScreen(items_.front(), runtime.ScreenSize())) {
    SDL_Color clear = ToSdl((camera ? camera->backgroundColor : engine::Color::Black()).WithAlpha(1), 1);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const engine::DrawItem& item : items_) {
    if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
    SetClip(item);
    switch (item.kind) {
      case engine::DrawItem::Kind::Image: {
        auto& image = static_cast<const engine::Image&>(*item.component);
        auto* mask = item.object->GetComponent<engine::Mask>();
        if (mask && mask->IsEnabled() && !mask->showMaskGraphic) break;
        DrawImage(item, image);
        break;
      }
      case engine::DrawItem::Kind::Text:
        DrawText(runtime, item, static_cast<const engine::Text&>(*item.component));
        break;
      case engine::DrawItem::Kind::Sprite:
        DrawSprite(item, static_cast<const engine::SpriteRenderer&>(*item.component));
        break;
      case engine::DrawItem::Kind::Particles:
        DrawParticles(item, static_cast<const engine::ParticleSystem&>(*item.component));
        break;
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
}

void SceneRenderer::SetClip(const engine::DrawItem& item) {
  if (!item.clipped) {
    if (clipping_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    return;
  }
  SDL_Rect rect{static_cast<int>(std::floor(item.clip.x)), static_cast<int>(std::floor(item.clip.y)), 0, 0};
  rect.w = static_cast<int>(std::ceil(item.clip.x + item.clip.width)) - rect.x;
  rect.h = static_cast<int>(std::ceil(item.clip.y + item.clip.height)) - rect.y;
  if (clipping_ && SDL_RectEquals(&rect, &clip_)) return;
  SDL_RenderSetClipRect(renderer_, &rect);
  clip_ = rect;
  clipping_ = true;
}

void SceneRenderer::DrawQuad(SDL_Texture* texture, const Quad& quad, const Affine2D& m, SDL_Color color) {
  if (color.a == 0) return;
  const Rect& l = quad.local;
  Vec2 p0 = m.Apply({l.x, l.y}), p1 = m.Apply({l.x + l.width, l.y + l.height});
  float scale = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
  if (scale <= 0) return;
  if (texture) {
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
  }
  SDL_Rect source = RoundRect(quad.source);
  if (std::fabs(m.b) < 1e-5f * scale && std::fabs(m.c) < 1e-5f * scale) {
    SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    if (dst.w < 0.01f || dst.h < 0.01f) return;
    if (!texture) {
      // Opaque fills skip blending, which the software renderer does pixel by pixel.
      if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
      SDL_RenderFillRectF(renderer_, &dst);
      if (color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      return;
    }
    // Drawn at its own size: snap to whole pixels, which keeps text sharp and lets the software
    // renderer copy instead of resampling.
    if (std::fabs(dst.w - static_cast<float>(source.w)) < 0.05f && std::fabs(dst.h - static_cast<float>(source.h)) < 0.05f)
      dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(source.w), static_cast<float>(source.h)};
    int flip = (p1.x < p0.x ? SDL_FLIP_HORIZONTAL : 0) | (p1.y > p0.y ? SDL_FLIP_VERTICAL : 0);
    if (flip) SDL_RenderCopyExF(renderer_, texture, &source, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else SDL_RenderCopyF(renderer_, texture, &source, &dst);
    return;
  }
  bool orthogonal = std::fabs(m.a * m.c + m.b * m.d) < 1e-4f * (m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d);
  if (orthogonal && texture) {
    float w = l.width * std::hypot(m.a, m.b), h = l.height * std::hypot(m.c, m.d);
    Vec2 centre = m.Apply(l.center());
    SDL_FRect dst{centre.x - std::fabs(w) * 0.5f, centre.y - std::fabs(h) * 0.5f, std::fabs(w), std::fabs(h)};
    bool mirrored = (m.a * m.d - m.b * m.c) > 0;
    int flip = (w < 0 ? SDL_FLIP_HORIZONTAL : 0) | ((mirrored != (h < 0)) ? SDL_FLIP_VERTICAL : 0);
    double angle = std::atan2(m.b, m.a) * 180.0 / kPi;
    SDL_RenderCopyExF(renderer_, texture, &source, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  int tw = 1, th = 1;
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  float u0 = quad.source.x / tw, u1 = (quad.source.x + quad.source.w) / tw;
  float v0 = quad.source.y / th, v1 = (quad.source.y + quad.source.h) / th;
  // Local corners from the bottom left, anticlockwise; the texture's top is the local top.
  DrawPolygon(texture, {{l.x, l.y}, {l.x + l.width, l.y}, {l.x + l.width, l.y + l.height}, {l.x, l.y + l.height}},
              {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}}, {0, 1, 2, 0, 2, 3}, m, color);
}

void SceneRenderer::DrawPolygon(SDL_Texture* texture, const std::vector<Vec2>& local, const std::vector<Vec2>& uv,
                                const std::vector<int>& indices, const Affine2D& m, SDL_Color color) {
  vertices_.clear();
  for (size_t i = 0; i < local.size(); ++i) {
    Vec2 p = m.Apply(local[i]);
    vertices_.push_back(SDL_Vertex{{p.x, p.y}, color, {uv[i].x, uv[i].y}});
  }
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void SceneRenderer::DrawImage(const engine::DrawItem& item, const engine::Image& image) {
  SDL_Color color = ToSdl(image.color, item.alpha);
  if (color.a == 0) return;
  const SpriteTexture* texture = image.sprite ? textures_.Get(*image.sprite) : nullptr;
  if (image.sprite && !texture) return;  // a picture that cannot be read draws nothing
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
  DrawQuad(texture ? texture->texture : nullptr, quad, item.toScreen, color);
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
  if (!indices.empty()) DrawPolygon(texture.texture, local, uv, indices, item.toScreen, color);
}

void SceneRenderer::DrawFilled(const engine::DrawItem& item, const engine::Image& image, const SpriteTexture* texture,
                               SDL_Color color) {
  float amount = engine::Clamp01(image.fillAmount);
  if (amount <= 0) return;
  Rect r = image.DrawRect(item.localRect);
  float tw = texture ? static_cast<float>(texture->width) : 1, th = texture ? static_cast<float>(texture->height) : 1;
  SDL_Texture* sdlTexture = texture ? texture->texture : nullptr;
  using Method = engine::Image::FillMethod;
  if (image.fillMethod == Method::Horizontal) {
    bool fromRight = image.fillOrigin == 1;
    Quad quad{{r.x + (fromRight ? r.width * (1 - amount) : 0), r.y, r.width * amount, r.height},
              {fromRight ? tw * (1 - amount) : 0, 0, tw * amount, th}};
    DrawQuad(sdlTexture, quad, item.toScreen, color);
    return;
  }
  if (image.fillMethod == Method::Vertical) {
    bool fromTop = image.fillOrigin == 1;
    Quad quad{{r.x, r.y + (fromTop ? r.height * (1 - amount) : 0), r.width, r.height * amount},
              {0, fromTop ? 0 : th * (1 - amount), tw, th * amount}};
    DrawQuad(sdlTexture, quad, item.toScreen, color);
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
  DrawPolygon(sdlTexture, points, uv, indices, item.toScreen, color);
}

void SceneRenderer::DrawText(engine::Runtime& runtime, const engine::DrawItem& item, const engine::Text& text) {
  if (text.text.empty()) return;
  float alpha = text.color.a * item.alpha;
  if (alpha <= 0) return;
  const Rect& r = item.localRect;
  float itemScale = ScaleOf(item.toScreen);
  float fontSize = text.fontSize;
  if (text.bestFit) {
    // The largest whole size from fontSize down to minSize at which the text fits its rectangle.
    engine::TextStyle style{fontSize, text.bold, text.lineSpacing};
    auto fits = [&](float size) {
      style.fontSize = size;
      Vec2 measured = runtime.Measurer().Measure(text.text, style, text.wrap ? r.width : 0);
      return measured.x <= r.width + 0.5f && measured.y <= r.height + 0.5f;
    };
    int low = std::max(1, static_cast<int>(std::ceil(text.minSize))), high = static_cast<int>(std::floor(fontSize));
    if (!fits(fontSize)) {
      fontSize = static_cast<float>(low);
      while (low <= high) {
        int middle = (low + high) / 2;
        if (fits(static_cast<float>(middle))) {
          fontSize = static_cast<float>(middle);
          low = middle + 1;
        } else {
          high = middle - 1;
        }
      }
    }
  }
  if (fontSize * itemScale < 2) return;  // too small to see (a popup scaling in)

  engine::SceneObject* canvasObject = nullptr;
  for (engine::SceneObject* o = item.object; o; o = o->Parent())
    if (o->GetComponent<engine::Canvas>()) canvasObject = o;
  float canvasScale = itemScale;
  if (canvasObject && canvasObject != item.object) canvasScale = ScaleOf(worldToScreen_ * canvasObject->WorldMatrix());
  float renderScale = QuantizedRenderScale(itemScale, canvasScale);

  int alignment = static_cast<int>(text.alignment);
  int horizontal = alignment % 3, vertical = alignment / 3;
  TextRequest request;
  request.text = text.text;
  request.fontSize = fontSize;
  request.renderScale = renderScale;
  request.bold = text.bold;
  // A right-to-left-aware text that is not told its direction finds it from its letters.
  request.direction = text.isRightToLeft ? BaseDirection::RightToLeft
                      : text.kind == engine::Text::Kind::RtlAware ? BaseDirection::Auto
                                                                  : BaseDirection::LeftToRight;
  request.wrapWidth = text.wrap ? r.width : 0;
  request.lineSpacing = text.lineSpacing;
  request.align = static_cast<LineAlign>(horizontal);
  request.color = text.color;
  request.gradient = text.gradient;
  request.gradientTop = text.gradientTop;
  request.gradientBottom = text.gradientBottom;
  const RenderedText* rendered = texts_.Render(request);
  if (!rendered) return;

  float toLocal = 1 / renderScale;
  float blockWidth = rendered->blockWidth * toLocal, blockHeight = rendered->blockHeight * toLocal;
  float left = horizontal == 0 ? r.x : horizontal == 1 ? r.x + (r.width - blockWidth) * 0.5f : r.x + r.width - blockWidth;
  float bottom = vertical == 0 ? r.y + r.height - blockHeight : vertical == 1 ? r.y + (r.height - blockHeight) * 0.5f : r.y;
  float pad = rendered->padding * toLocal;
  Quad quad{{left - pad, bottom - pad, blockWidth + 2 * pad, blockHeight + 2 * pad},
            {0, 0, static_cast<float>(rendered->width), static_cast<float>(rendered->height)}};
  DrawQuad(rendered->texture, quad, item.toScreen, ToSdl(engine::Color::White(), alpha));
}

void SceneRenderer::DrawSprite(const engine::DrawItem& item, const engine::SpriteRenderer& sprite) {
  if (!sprite.sprite) return;
  const SpriteTexture* texture = textures_.Get(*sprite.sprite);
  if (!texture) return;
  Rect local = item.localRect;
  if (sprite.flipX) local = {local.x + local.width, local.y, -local.width, local.height};
  if (sprite.flipY) local = {local.x, local.y + local.height, local.width, -local.height};
  Quad quad{local, {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)}};
  DrawQuad(texture->texture, quad, item.toScreen, ToSdl(sprite.color, item.alpha));
}

void SceneRenderer::DrawParticles(const engine::DrawItem& item, const engine::ParticleSystem& particles) {
  const SpriteTexture* texture = particles.sprite ? textures_.Get(*particles.sprite) : textures_.Dot();
  if (!texture) return;
  SDL_FRect source{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  for (const auto& p : particles.Particles()) {
    float half = p.size * 0.5f;
    DrawQuad(texture->texture, {{p.position.x - half, p.position.y - half, p.size, p.size}, source}, item.toScreen,
             ToSdl(p.color, item.alpha));
  }
}

}  // namespace desktop
