// Small pieces the scene renderer draws with: engine colours as SDL colours, whole-pixel
// rectangles, texture tint and fade, plain fills, the masks that hide their own picture, and the
// text request of a Text component (with its best-fit size).
#pragma once

#include <SDL.h>

#include "desktop/text/text_renderer.h"
#include "engine/math.h"

namespace engine {
class Runtime;
class SceneObject;
class Text;
}  // namespace engine

namespace desktop {

inline constexpr float kPi = 3.14159265358979f;

SDL_Color ToSdl(const engine::Color& color, float alpha);
inline Uint32 PackArgb(SDL_Color c) { return (Uint32(c.a) << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b; }
// How much a matrix scales areas, as a length factor.
float ScaleOf(const engine::Affine2D& m);
SDL_Rect RoundRect(const SDL_FRect& r);
// The point where a ray from the centre of `r` at `angle` (radians, y up) leaves the rectangle.
engine::Vec2 EdgePoint(const engine::Rect& r, float angle);

// The part of `inside` (texels of a source) that stays opaque once `source` is resampled to
// width x height, a pixel in from its edges where filtering reaches outside it.
SDL_Rect StretchedInside(const SDL_Rect& inside, const SDL_Rect& source, int width, int height);

// Sets the texture's tint and fade.
void Modulate(SDL_Texture* texture, SDL_Color color);
// A plain rectangle; opaque ones skip blending, which the software renderer does pixel by pixel.
void FillRect(SDL_Renderer* renderer, const SDL_FRect& rect, SDL_Color color);
// A mask with showMaskGraphic off clips its children without drawing its own picture.
bool HidesItsGraphic(const engine::SceneObject& object);
// What to ask the text renderer for; `text` must outlive the request.
TextRequest RequestFor(const engine::Text& text, float fontSize, float renderScale, float wrapWidth);

}  // namespace desktop
