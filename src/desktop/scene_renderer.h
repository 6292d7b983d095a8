// Draws the engine's draw list with an SDL renderer: the camera's background, then every image,
// sprite, text and particle in order, each through its local-to-screen matrix (any rotation and
// scale), tinted and faded, clipped to its masks. Images keep their aspect, slice by their
// sprite's nine-slice borders and fill horizontally, vertically or radially.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/draw_list.h"

namespace engine {
class Runtime;
class Image;
class Text;
class SpriteRenderer;
class ParticleSystem;
}  // namespace engine

namespace desktop {

class TextureCache;
class TextRenderer;
struct SpriteTexture;

// What drawing did so far.
struct DrawFigures {
  long long framesDrawn = 0;
  long long framesKept = 0;  // nothing changed: the previous picture stayed
};

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, TextureCache& textures, TextRenderer& texts)
      : renderer_(renderer), textures_(textures), texts_(texts) {}

  void Draw(engine::Runtime& runtime);
  size_t LastItemCount() const { return items_.size(); }
  const DrawFigures& Figures() const { return figures_; }
  // Draws every frame, also when nothing changed (benchmarks measure drawing this way).
  void SetRedrawEveryFrame(bool redraw) { redrawEveryFrame_ = redraw; }

 private:
  struct Quad {
    engine::Rect local;        // y up; a negative width or height mirrors the picture
    SDL_FRect source;          // texture pixels, y down
  };
  void DrawImage(const engine::DrawItem& item, const engine::Image& image);
  void DrawText(engine::Runtime& runtime, const engine::DrawItem& item, const engine::Text& text);
  void DrawSprite(const engine::DrawItem& item, const engine::SpriteRenderer& sprite);
  void DrawParticles(const engine::DrawItem& item, const engine::ParticleSystem& particles);
  void DrawSliced(const engine::DrawItem& item, const engine::Image& image, const SpriteTexture& texture, SDL_Color color);
  void DrawFilled(const engine::DrawItem& item, const engine::Image& image, const SpriteTexture* texture, SDL_Color color);

  // One textured (or, without a texture, plain) quad; axis-aligned and rotated quads take the
  // renderer's filtered copy, anything sheared goes through triangles.
  void DrawQuad(SDL_Texture* texture, const Quad& quad, const engine::Affine2D& toScreen, SDL_Color color);
  // Triangles over local points with their texture coordinates (0..1).
  void DrawPolygon(SDL_Texture* texture, const std::vector<engine::Vec2>& local, const std::vector<engine::Vec2>& uv,
                   const std::vector<int>& indices, const engine::Affine2D& toScreen, SDL_Color color);
  void SetClip(const engine::DrawItem& item);
  bool CoversScreen(const engine::DrawItem& item, engine::Vec2 screen) const;

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  TextRenderer& texts_;
  std::vector<engine::DrawItem> items_;
  std::vector<SDL_Vertex> vertices_;
  engine::Affine2D worldToScreen_;  // of this frame's main camera
  bool clipping_ = false;
  SDL_Rect clip_{};
  DrawFigures figures_;
  bool redrawEveryFrame_ = false;
};

// Rounds a text's render scale up to the next quarter step of a power of two, relative to its
// canvas's scale: steady texts render at their exact size, and scale animations re-render a
// text only a few times.
float QuantizedRenderScale(float itemScale, float canvasScale);

}  // namespace desktop
