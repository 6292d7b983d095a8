// Draws the engine's draw list with an SDL renderer: the camera's background, then every image,
// sprite, text and particle in order, each through its local-to-screen matrix (any rotation and
// scale), tinted and faded, clipped to its masks. Images keep their aspect, slice by their
// sprite's nine-slice borders and fill horizontally, vertically or radially.
//
// Cheap on a phone's budget: a frame whose draw list shows what the last drawn one showed is not
// drawn at all (Prepare says so); steady nine-slice images, stretched pictures and texts are
// copied one to one from drawings kept at their drawn size (DrawingCache); what a later opaque
// full-screen item covers, what is fully transparent and what lies outside the screen or its
// clip are skipped.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/draw_list.h"
#include "engine/palette.h"

namespace engine {
class Runtime;
class Image;
class Text;
class SpriteRenderer;
class ParticleSystem;
struct SpriteData;
}  // namespace engine

namespace desktop {

class TextureCache;
class TextRenderer;
class DrawingCache;
struct Drawing;
struct SpriteTexture;

// What drawing did so far.
struct DrawFigures {
  long long framesDrawn = 0;
  long long framesKept = 0;  // nothing changed: the previous picture stayed
};

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, TextureCache& textures, TextRenderer& texts, DrawingCache& drawings)
      : renderer_(renderer), textures_(textures), texts_(texts), drawings_(drawings) {}

  // Builds this frame's draw list; false when it shows what the last drawn frame showed, so the
  // picture on the screen can stay. `force` (a new frame surface) always draws.
  bool Prepare(engine::Runtime& runtime, bool force = false);
  // Draws the list Prepare built into the current render target.
  void Draw(engine::Runtime& runtime);
  size_t LastItemCount() const { return items_.size(); }
  const DrawFigures& Figures() const { return figures_; }
  // Draws every frame, also when nothing changed (benchmarks measure drawing this way).
  void SetRedrawEveryFrame(bool redraw) { redrawEveryFrame_ = redraw; }

 private:
  // A texture to draw from; `id` names it in the drawing cache (0: never cached).
  struct Source {
    SDL_Texture* texture = nullptr;  // nullptr: a plain colour
    uint64_t id = 0;
    bool opaque = false;             // every pixel fully opaque
    SDL_Rect opaqueInside{};         // texels, every one of them opaque
  };
  static Source SourceOf(const SpriteTexture* texture, const engine::SpriteData* sprite);
  struct Quad {
    engine::Rect local;        // y up; a negative width or height mirrors the picture
    SDL_FRect source;          // texture pixels, y down
  };
  void DrawItem(const engine::DrawItem& item);
  void DrawImage(const engine::DrawItem& item, const engine::Image& image);
  void DrawText(const engine::DrawItem& item, const engine::Text& text);
  void DrawSprite(const engine::DrawItem& item, const engine::SpriteRenderer& sprite);
  void DrawParticles(const engine::DrawItem& item, const engine::ParticleSystem& particles);
  void DrawSliced(const engine::DrawItem& item, const engine::Image& image, const SpriteTexture& texture, SDL_Color color);
  void DrawFilled(const engine::DrawItem& item, const engine::Image& image, const SpriteTexture* texture, SDL_Color color);

  // One textured (or, without a texture, plain) quad; axis-aligned and rotated quads take the
  // renderer's filtered copy, anything sheared goes through triangles.
  void DrawQuad(Source source, const Quad& quad, const engine::Affine2D& toScreen, SDL_Color color);
  // An axis-aligned textured quad drawn larger or smaller than its source, from the drawing of
  // it at that size when there is one; false when it must be drawn directly.
  bool CopyStretched(Source source, SDL_Rect sourceRect, const SDL_FRect& destination, SDL_Color color);
  // The kept drawing of a picture at `width` x `height` with its tint and fade baked in, made
  // once it is asked for two frames running; nullptr until then. A `turned` one keeps its alpha.
  const Drawing* StretchedDrawing(Source source, SDL_Rect sourceRect, int width, int height, SDL_Color color,
                                  bool turned);
  // An axis-aligned nine-slice mesh (4x4 local corners) from its drawing; false to draw it directly.
  bool CopySliced(const engine::SpriteData& sprite, const SpriteTexture& picture, const engine::Affine2D& toScreen,
                  const std::vector<engine::Vec2>& local, const std::vector<engine::Vec2>& uv,
                  const std::vector<int>& indices, SDL_Color color);
  // The pixels of a nine-slice drawing (from `origin` on the screen) that its centre patch
  // covers opaquely; empty when the picture's centre is not opaque.
  static SDL_Rect OpaqueCentre(const SpriteTexture& picture, const engine::Affine2D& toScreen,
                               const std::vector<engine::Vec2>& local, const std::vector<engine::Vec2>& uv,
                               engine::Vec2 origin);
  // Copies a drawing one to one: its opaque inside without blending, the rest blended; a
  // drawing without alpha of its own takes `fade`.
  void CopyDrawing(const Drawing& drawing, const SDL_Rect& place, Uint8 fade);
  // A plain rectangle; translucent ones blend from a strip of their colour.
  void Fill(const SDL_FRect& rect, SDL_Color color);
  // Into the current render target: the source rectangle resampled to the whole target, then
  // tinted and faded as a direct copy would show it; false when it could not.
  bool PaintStretched(SDL_Texture* texture, const SDL_Rect& sourceRect, int width, int height, SDL_Color color);
  // Triangles over local points with their texture coordinates (0..1), on the screen less `shift`;
  // false when the renderer refused them.
  bool DrawPolygon(SDL_Texture* texture, const std::vector<engine::Vec2>& local, const std::vector<engine::Vec2>& uv,
                   const std::vector<int>& indices, const engine::Affine2D& toScreen, SDL_Color color,
                   engine::Vec2 shift = {0, 0});
  void SetClip(const engine::DrawItem& item);
  // The first item to draw: the last one that covers the whole screen opaquely hides the rest.
  size_t FirstVisibleItem(engine::Vec2 screen) const;
  bool CoversScreen(const engine::DrawItem& item, engine::Vec2 screen) const;
  bool IsOutside(const engine::DrawItem& item, engine::Vec2 screen) const;

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  TextRenderer& texts_;
  DrawingCache& drawings_;
  std::vector<engine::DrawItem> items_;
  std::vector<SDL_Vertex> vertices_;
  engine::Affine2D worldToScreen_;  // of this frame's main camera
  const engine::Palette* palette_ = &kAsMade;  // the runtime's, for this frame
  static inline const engine::Palette kAsMade;
  bool clipping_ = false;
  SDL_Rect clip_{};
  DrawFigures figures_;
  bool redrawEveryFrame_ = false;
  bool drewOnce_ = false;
  uint64_t drawnFingerprint_ = 0;  // of the last drawn frame
};

// Rounds a text's render scale up to the next quarter step of a power of two, relative to its
// canvas's scale: steady texts render at their exact size, and scale animations re-render a
// text only a few times.
float QuantizedRenderScale(float itemScale, float canvasScale);

}  // namespace desktop
