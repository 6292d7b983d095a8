/*
 * Draws the scene's items through an SDL renderer and leaves out frames whose fingerprint has not
 * changed. Prepare builds the item list that Draw reads, so it has to run first. Draw starts at
 * the topmost item that covers the screen and sends the items from there on to a method for their
 * kind. Sprites, texts and particles end in DrawQuad, which chooses a plain copy, a turned copy or
 * triangles. Stretched pictures come from a cache of finished drawings, and clipping_ and clip_
 * mirror the renderer's clip so that it is set only on a change.
 */
#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "desktop/drawing_cache.h"
#include "desktop/render_helpers.h"
#include "desktop/text/text_renderer.h"
#include "desktop/texture_cache.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/text_measurer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"

namespace desktop {

using engine::Affine2D;
using engine::Rect;
using engine::Vec2;

float QuantizedRenderScale(float itemScale, float canvasScale) {
  if (canvasScale <= 0 || itemScale <= 0) return itemScale;
  float steps = std::ceil(std::log2(itemScale / canvasScale) * 4 - 0.02f);
  return canvasScale * std::exp2(steps / 4);
}

// Returns whether the frame needs drawing. The list is rebuilt even when the answer is false, and
// the fingerprint counts as drawn as soon as the answer is true, so the caller should follow with
// Draw.
bool SceneRenderer::Prepare(engine::Runtime& runtime, bool force) {
  engine::BuildDrawList(runtime, items_);
  uint64_t fingerprint = engine::FrameFingerprint(runtime, items_);
  if (drewOnce_ && fingerprint == drawnFingerprint_ && !force && !redrawEveryFrame_) {
    ++figures_.framesKept;
    return false;
  }
  drawnFingerprint_ = fingerprint;
  drewOnce_ = true;
  return true;
}

void SceneRenderer::Draw(engine::Runtime& runtime) {
  ++figures_.framesDrawn;
  textures_.BeginFrame();
  drawings_.BeginFrame();
  // Brings the renderer and clipping_ to the same state; SetClip skips calls on the strength of
  // that flag.
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
  // The palette and worldToScreen_ are kept as members because DrawText needs them later in this
  // frame.
  palette_ = &runtime.Colours();
  engine::Camera* camera = runtime.MainCamera();
  worldToScreen_ = camera ? camera->WorldToScreen(runtime.ScreenSize()) : Affine2D{};
  Vec2 screen = runtime.ScreenSize();
  size_t first = FirstVisibleItem(screen);
  // A full-screen opaque item makes clearing the frame first wasted work.
  if (first >= items_.size() || !CoversScreen(items_[first], screen)) {
    // The background is cleared with full alpha, whatever alpha the camera's colour has.
    SDL_Color clear = ToSdl(palette_->OfBackground(camera ? camera->backgroundColor : engine::Color::Black()).WithAlpha(1), 1);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (size_t i = first; i < items_.size(); ++i)
    if (!IsOutside(items_[i], screen)) DrawItem(items_[i]);
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
}

void SceneRenderer::DrawItem(const engine::DrawItem& item) {
  SetClip(item);
  switch (item.kind) {
    case engine::DrawItem::Kind::Image:
      if (!HidesItsGraphic(*item.object)) DrawImage(item, static_cast<const engine::Image&>(*item.component));
      break;
    case engine::DrawItem::Kind::Text:
      DrawText(item, static_cast<const engine::Text&>(*item.component));
      break;
    case engine::DrawItem::Kind::Sprite:
      DrawSprite(item, static_cast<const engine::SpriteRenderer&>(*item.component));
      break;
    case engine::DrawItem::Kind::Particles:
      DrawParticles(item, static_cast<const engine::ParticleSystem&>(*item.component));
      break;
  }
}

size_t SceneRenderer::FirstVisibleItem(Vec2 screen) const {
  // Searches from the top down, since what lies under a covering item cannot be seen. The answer 0
  // can also mean that nothing covers the screen, so Draw tests that item again before it skips
  // the clear.
  for (size_t i = items_.size(); i-- > 0;)
    if (CoversScreen(items_[i], screen)) return i;
  return 0;
}

bool SceneRenderer::CoversScreen(const engine::DrawItem& item, Vec2 screen) const {
  if (item.kind != engine::DrawItem::Kind::Image || item.clipped) return false;
  auto& image = static_cast<const engine::Image&>(*item.component);
  // Anything that lets the background through rules the item out: a fade, a partly filled image or
  // a mask that hides its picture. A texture that is missing or not opaque does the same below.
  if (image.color.a * item.alpha < 1 || (image.type == engine::Image::Type::Filled && image.fillAmount < 1) ||
      HidesItsGraphic(*item.object))
    return false;
  if (image.sprite) {
    const SpriteTexture* texture = textures_.Get(*image.sprite);
    if (!texture || !texture->opaque) return false;
  }
  const Affine2D& m = item.toScreen;
  // For a turned or skewed item the bounds are larger than the shape, so they would prove nothing
  // about the corners.
  if (m.b != 0 || m.c != 0) return false;
  // Copies land on whole pixels truncated towards zero; a rectangle reaching past every edge
  // still covers every pixel after that.
  Rect bounds = engine::ScreenBounds(m, image.sprite ? image.DrawRect(item.localRect) : item.localRect);
  return bounds.x <= 0 && bounds.y <= 0 && bounds.x + bounds.width >= screen.x && bounds.y + bounds.height >= screen.y;
}

bool SceneRenderer::IsOutside(const engine::DrawItem& item, Vec2 screen) const {
  if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) return true;
  // Texts may overflow their rectangle and particles have none: only pictures are culled.
  if (item.kind != engine::DrawItem::Kind::Image && item.kind != engine::DrawItem::Kind::Sprite) return false;
  Rect bounds = engine::ScreenBounds(item.toScreen, item.localRect);
  Rect visible = item.clipped ? item.clip : Rect{0, 0, screen.x, screen.y};
  // An item that merely touches the edge of the visible area has no pixel in it and counts as
  // outside.
  return bounds.x >= visible.x + visible.width || bounds.y >= visible.y + visible.height ||
         bounds.x + bounds.width <= visible.x || bounds.y + bounds.height <= visible.y;
}

void SceneRenderer::SetClip(const engine::DrawItem& item) {
  if (!item.clipped) {
    if (clipping_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    return;
  }
  // The clip grows outwards to whole pixels, so partly covered ones are kept: x 10.4 with width
  // 5.2 becomes 10 to 16, a width of 6.
  SDL_Rect rect{static_cast<int>(std::floor(item.clip.x)), static_cast<int>(std::floor(item.clip.y)), 0, 0};
  rect.w = static_cast<int>(std::ceil(item.clip.x + item.clip.width)) - rect.x;
  rect.h = static_cast<int>(std::ceil(item.clip.y + item.clip.height)) - rect.y;
  if (clipping_ && SDL_RectEquals(&rect, &clip_)) return;
  SDL_RenderSetClipRect(renderer_, &rect);
  clip_ = rect;
  clipping_ = true;
}

// Draws a local rectangle with a part of a texture, or a plain one without a texture. Upright
// rectangles are copied or filled, turned ones with right angles are copied with a rotation, and
// the rest, such as skewed or turned plain ones, go out as two triangles.
void SceneRenderer::DrawQuad(Source source, const Quad& quad, const Affine2D& m, SDL_Color color) {
  if (color.a == 0) return;
  SDL_Texture* texture = source.texture;
  const Rect& l = quad.local;
  Vec2 p0 = m.Apply({l.x, l.y}), p1 = m.Apply({l.x + l.width, l.y + l.height});
  float scale = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
  if (scale <= 0) return;
  SDL_Rect sourceRect = RoundRect(quad.source);
  // The limits are relative to the matrix's own size, so very small and very large items are
  // judged alike.
  if (std::fabs(m.b) < 1e-5f * scale && std::fabs(m.c) < 1e-5f * scale) {
    SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    if (dst.w < 0.01f || dst.h < 0.01f) return;
    if (!texture) {
      Fill(dst, color);
      return;
    }
    // Local y points up and screen y down, so the local top corner p1 normally has the smaller y.
    // A larger one means the picture stands on its head.
    int flip = (p1.x < p0.x ? SDL_FLIP_HORIZONTAL : 0) | (p1.y > p0.y ? SDL_FLIP_VERTICAL : 0);
    // Drawn at its own size: snap to whole pixels, which keeps text sharp and lets the software
    // renderer copy instead of resampling.
    bool ownSize = std::fabs(dst.w - static_cast<float>(sourceRect.w)) < 0.05f &&
                   std::fabs(dst.h - static_cast<float>(sourceRect.h)) < 0.05f;
    if (ownSize) dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(sourceRect.w), static_cast<float>(sourceRect.h)};
    else if (!flip && CopyStretched(source, sourceRect, dst, color)) return;
    Modulate(texture, color);
    if (flip) SDL_RenderCopyExF(renderer_, texture, &sourceRect, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else SDL_RenderCopyF(renderer_, texture, &sourceRect, &dst);
    return;
  }
  // The matrix's two axes are at right angles when their dot product is nearly zero; only then can
  // a rotated rectangle show the quad exactly.
  bool orthogonal = std::fabs(m.a * m.c + m.b * m.d) < 1e-4f * (m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d);
  if (orthogonal && texture) {
    float w = l.width * std::hypot(m.a, m.b), h = l.height * std::hypot(m.c, m.d);
    Vec2 centre = m.Apply(l.center());
    SDL_FRect dst{centre.x - std::fabs(w) * 0.5f, centre.y - std::fabs(h) * 0.5f, std::fabs(w), std::fabs(h)};
    // An upright item already has a negative determinant because y changes direction (a 1, d -1
    // gives -1). A positive one is a reflection, drawn as a vertical flip; a negative height
    // cancels it or, alone, causes one.
    bool mirrored = (m.a * m.d - m.b * m.c) > 0;
    int flip = (w < 0 ? SDL_FLIP_HORIZONTAL : 0) | ((mirrored != (h < 0)) ? SDL_FLIP_VERTICAL : 0);
    // The direction of the local x axis on screen: a 0 and b 1 give 90 degrees, which SDL turns
    // clockwise.
    double angle = std::atan2(m.b, m.a) * 180.0 / kPi;
    // A picture that turns (the fortune wheel) turns its drawing at the drawn size, so the
    // software renderer only rotates instead of also resampling the picture every frame.
    const Drawing* drawing = flip ? nullptr : StretchedDrawing(source, sourceRect, static_cast<int>(dst.w), static_cast<int>(dst.h), color, true);
    if (drawing) {
      texture = drawing->texture;
      sourceRect = {0, 0, drawing->width, drawing->height};
      color = {255, 255, 255, 255};  // baked into the drawing
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    Modulate(texture, color);
    SDL_RenderCopyExF(renderer_, texture, &sourceRect, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // SDL_RenderGeometry takes texture positions from 0 to 1, hence the division by the texture's
  // size. Without a texture the 1s merely avoid dividing by zero.
  int tw = 1, th = 1;
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  float u0 = quad.source.x / tw, u1 = (quad.source.x + quad.source.w) / tw;
  float v0 = quad.source.y / th, v1 = (quad.source.y + quad.source.h) / th;
  // Local corners from the bottom left, anticlockwise; the texture's top is the local top.
  DrawPolygon(texture, {{l.x, l.y}, {l.x + l.width, l.y}, {l.x + l.width, l.y + l.height}, {l.x, l.y + l.height}},
              {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}}, {0, 1, 2, 0, 2, 3}, m, color);
}

SceneRenderer::Source SceneRenderer::SourceOf(const SpriteTexture* texture, const engine::SpriteData* sprite) {
  if (!texture || !sprite) return {};
  return {texture->texture, sprite->id, texture->opaque, texture->opaqueInside};
}

bool SceneRenderer::CopyStretched(Source source, SDL_Rect sourceRect, const SDL_FRect& destination, SDL_Color color) {
  // Whole pixels, truncated as SDL's software renderer places a copy, so the drawing lands
  // where a direct copy would.
  SDL_Rect place{static_cast<int>(destination.x), static_cast<int>(destination.y), static_cast<int>(destination.w),
                 static_cast<int>(destination.h)};
  const Drawing* drawing = StretchedDrawing(source, sourceRect, place.w, place.h, color, false);
  if (!drawing) return false;
  CopyDrawing(*drawing, place, color.a);
  return true;
}

const Drawing* SceneRenderer::StretchedDrawing(Source source, SDL_Rect sourceRect, int width, int height, SDL_Color color,
                                              bool turned) {
  // An id of 0 marks a source that is not to be kept; callers then draw the texture directly.
  if (!source.id || width <= 0 || height <= 0) return nullptr;
  DrawingKey key;
  key.kind = DrawingKey::Kind::Stretched;
  key.source = source.id;
  // An opaque picture's drawing has no alpha: its fade comes when copying, so fades share it.
  // A turned one keeps its alpha, for the corners the turn uncovers.
  const bool withoutAlpha = source.opaque && !turned;
  SDL_Color baked = withoutAlpha ? SDL_Color{color.r, color.g, color.b, 255} : color;
  key.tint = PackArgb(baked);
  // Everything that changes the finished pixels belongs in the key, or two different drawings
  // would share one entry. The turned flag is part of it because a turned drawing of an opaque
  // source has another format.
  int32_t shape[8] = {sourceRect.x, sourceRect.y, sourceRect.w, sourceRect.h, width, height, turned ? 1 : 0, 0};
  std::copy(std::begin(shape), std::end(shape), key.shape);
  Drawing made{nullptr, width, height, withoutAlpha ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888};
  // A faded drawing has no opaque pixels, and a turned one is never copied in parts, so neither
  // gets an opaque inside.
  if (baked.a == 255 && !turned) made.opaqueInside = StretchedInside(source.opaqueInside, sourceRect, width, height);
  return drawings_.Get(key, made, [&] { return PaintStretched(source.texture, sourceRect, width, height, baked); });
}

void SceneRenderer::CopyDrawing(const Drawing& drawing, const SDL_Rect& place, Uint8 fade) {
  auto copy = [&](const SDL_Rect& part) {
    if (part.w <= 0 || part.h <= 0) return;
    SDL_Rect onScreen{place.x + part.x, place.y + part.y, part.w, part.h};
    SDL_RenderCopy(renderer_, drawing.texture, &part, &onScreen);
  };
  // This format has no alpha of its own, so the fade is applied here, and without a fade blending
  // can be switched off. A drawing with alpha has its fade baked in already and ignores `fade`.
  if (drawing.format == SDL_PIXELFORMAT_RGB888) {
    SDL_SetTextureBlendMode(drawing.texture, fade == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(drawing.texture, fade);
    copy({0, 0, drawing.width, drawing.height});
    return;
  }
  const SDL_Rect& in = drawing.opaqueInside;
  // Splitting only pays for a large opaque inside (a panel, a dialog, a tile at full size).
  if (in.w < 32 || in.h < 32) {
    copy({0, 0, drawing.width, drawing.height});
    return;
  }
  SDL_SetTextureBlendMode(drawing.texture, SDL_BLENDMODE_NONE);
  copy(in);
  SDL_SetTextureBlendMode(drawing.texture, SDL_BLENDMODE_BLEND);
  // Four strips surround the inside without overlapping, since a pixel blended twice would come
  // out too strong. A 100 x 80 drawing with the inside at 10, 10 sized 80 x 60 leaves two strips
  // of 100 x 10 and two of 10 x 60.
  copy({0, 0, drawing.width, in.y});
  copy({0, in.y + in.h, drawing.width, drawing.height - in.y - in.h});
  copy({0, in.y, in.x, in.h});
  copy({in.x + in.w, in.y, drawing.width - in.x - in.w, in.h});
}

// Paints over the whole of the current render target, which must therefore be the drawing's own
// texture when this runs.
bool SceneRenderer::PaintStretched(SDL_Texture* texture, const SDL_Rect& sourceRect, int width, int height, SDL_Color color) {
  SDL_Texture* stretched = nullptr;
  if (PackArgb(color) != 0xFFFFFFFF) {
    // Resampling cannot tint: resample first, then tint and fade into the drawing.
    stretched = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!stretched) return false;
  }
  // Without blending, the source's alpha is copied as it is instead of being mixed with what the
  // target held. The tint is reset because an earlier draw may have left one on the texture.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  Modulate(texture, {255, 255, 255, 255});
  // The target is remembered before switching to the temporary texture, so that the tinting pass
  // lands in the drawing.
  SDL_Texture* drawing = SDL_GetRenderTarget(renderer_);
  if (stretched) SDL_SetRenderTarget(renderer_, stretched);
  bool painted = SDL_RenderCopy(renderer_, texture, &sourceRect, nullptr) == 0;
  // Direct draws of this texture count on blending, so it is restored whether or not the copy
  // worked.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  if (stretched) {
    SDL_SetRenderTarget(renderer_, drawing);
    SDL_SetTextureBlendMode(stretched, SDL_BLENDMODE_NONE);
    Modulate(stretched, color);
    painted = painted && SDL_RenderCopy(renderer_, stretched, nullptr, nullptr) == 0;
    SDL_DestroyTexture(stretched);
  }
  return painted;
}

void SceneRenderer::Fill(const SDL_FRect& rect, SDL_Color color) {
  // Whole pixels as SDL's software renderer fills them: truncated, at least one pixel.
  SDL_Rect place{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
                 std::max(static_cast<int>(rect.h), 1)};
  // Only translucent fills use a strip; opaque ones go to FillRect, which does not blend them.
  const Drawing* strip = color.a < 255 ? drawings_.Strip(color, place.w) : nullptr;
  if (!strip) {
    FillRect(renderer_, rect, color);
    return;
  }
  SDL_SetTextureAlphaMod(strip->texture, color.a);
  // The strip is repeated downwards and the last band is cut to what remains, so the bands never
  // overlap and blend twice.
  for (int y = place.y; y < place.y + place.h; y += DrawingCache::kStripHeight) {
    SDL_Rect band{place.x, y, place.w, std::min(DrawingCache::kStripHeight, place.y + place.h - y)};
    SDL_Rect source{0, 0, band.w, band.h};
    SDL_RenderCopy(renderer_, strip->texture, &source, &band);
  }
}

// `local` and `uv` must be equally long, as one index reads both. `shift` is subtracted after the
// transform, so it is in screen pixels.
bool SceneRenderer::DrawPolygon(SDL_Texture* texture, const std::vector<Vec2>& local, const std::vector<Vec2>& uv,
                                const std::vector<int>& indices, const Affine2D& m, SDL_Color color, Vec2 shift) {
  vertices_.clear();
  for (size_t i = 0; i < local.size(); ++i) {
    Vec2 p = m.Apply(local[i]) - shift;
    vertices_.push_back(SDL_Vertex{{p.x, p.y}, color, {uv[i].x, uv[i].y}});
  }
  // The colour travels in the vertices; a tint left on the texture could be applied on top of it.
  if (texture) Modulate(texture, {255, 255, 255, 255});
  return SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices.data(),
                            static_cast<int>(indices.size())) == 0;
}

void SceneRenderer::DrawText(const engine::DrawItem& item, const engine::Text& text) {
  if (text.text.empty()) return;
  float alpha = text.color.a * item.alpha;
  if (alpha <= 0) return;
  const Rect& r = item.localRect;
  float itemScale = ScaleOf(item.toScreen);
  float fontSize = text.FittedFontSize({r.width, r.height});
  if (fontSize * itemScale < 2) return;  // too small to see (a popup scaling in)

  engine::SceneObject* canvasObject = nullptr;
  // The loop does not stop at the first match, so the outermost canvas wins. Its scale is the base
  // for the steps of QuantizedRenderScale, which keeps a popup's own scaling out of the base.
  for (engine::SceneObject* o = item.object; o; o = o->Parent())
    if (o->GetComponent<engine::Canvas>()) canvasObject = o;
  float canvasScale = itemScale;
  if (canvasObject && canvasObject != item.object) canvasScale = ScaleOf(worldToScreen_ * canvasObject->WorldMatrix());
  float renderScale = QuantizedRenderScale(itemScale, canvasScale);

  int alignment = static_cast<int>(text.alignment);
  // Alignments count row by row from the top left: 4 gives 1 and 1, the centre both ways.
  int horizontal = alignment % 3, vertical = alignment / 3;
  TextRequest request = RequestFor(text, fontSize, renderScale, text.wrap ? r.width : 0);
  request.color = palette_->OfText(*item.object, text.color);
  request.gradientTop = palette_->OfText(*item.object, text.gradientTop);
  request.gradientBottom = palette_->OfText(*item.object, text.gradientBottom);
  const RenderedText* rendered = texts_.Render(request);
  if (!rendered) return;

  // The rendered sizes are in pixels at renderScale; this takes them back to local units, and
  // item.toScreen scales them up again.
  float toLocal = 1 / renderScale;
  float blockWidth = rendered->blockWidth * toLocal, blockHeight = rendered->blockHeight * toLocal;
  float left = horizontal == 0 ? r.x : horizontal == 1 ? r.x + (r.width - blockWidth) * 0.5f : r.x + r.width - blockWidth;
  // Local y points up, so the top row hangs the block from r.y + r.height and the bottom row
  // starts at r.y.
  float bottom = vertical == 0 ? r.y + r.height - blockHeight : vertical == 1 ? r.y + (r.height - blockHeight) * 0.5f : r.y;
  // The block is aligned without its padding; the quad then grows by it on each side to match the
  // full texture.
  float pad = rendered->padding * toLocal;
  Quad quad{{left - pad, bottom - pad, blockWidth + 2 * pad, blockHeight + 2 * pad},
            {0, 0, static_cast<float>(rendered->width), static_cast<float>(rendered->height)}};
  // The text's colours went into the request, so white with the fade is all that is left to apply.
  DrawQuad({rendered->texture, rendered->id}, quad, item.toScreen, ToSdl(engine::Color::White(), alpha));
}

void SceneRenderer::DrawSprite(const engine::DrawItem& item, const engine::SpriteRenderer& sprite) {
  if (!sprite.sprite) return;
  const SpriteTexture* texture = textures_.Get(*sprite.sprite);
  if (!texture) return;
  Rect local = item.localRect;
  // A flip starts at the far edge with a negative size: x 10 and width 20 become x 30 and width
  // -20. DrawQuad reads the reversed corners as a flip.
  if (sprite.flipX) local = {local.x + local.width, local.y, -local.width, local.height};
  if (sprite.flipY) local = {local.x, local.y + local.height, local.width, -local.height};
  Quad quad{local, {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)}};
  DrawQuad(SourceOf(texture, sprite.sprite.get()), quad, item.toScreen,
           ToSdl(palette_->OfPicture(sprite.sprite, sprite.color), item.alpha));
}

void SceneRenderer::DrawParticles(const engine::DrawItem& item, const engine::ParticleSystem& particles) {
  const SpriteTexture* texture = particles.sprite ? textures_.Get(*particles.sprite) : textures_.Dot();
  if (!texture) return;
  SDL_FRect source{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  // Particles move every frame: drawn directly, never kept.
  for (const auto& p : particles.Particles()) {
    // The position is the particle's centre and `size` its full width, so a size of 4 reaches 2 to
    // each side.
    float half = p.size * 0.5f;
    // The id 0 makes StretchedDrawing decline, so particles never fill the cache with sizes used
    // once.
    DrawQuad({texture->texture, 0}, {{p.position.x - half, p.position.y - half, p.size, p.size}, source}, item.toScreen,
             ToSdl(p.color, item.alpha));
  }
}

}  // namespace desktop
