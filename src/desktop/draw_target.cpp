/*
 * Gives the caller one SDL renderer to draw with, whichever way the target was opened. With a
 * window, BeginFrame points the renderer at a texture, and EndFrame marks that texture as drawn
 * and has Repaint copy it to the window. Headless, the renderer writes straight into the surface
 * and those steps have little left to do. The drewFrame_ flag ties it together: it guards
 * repainting and reading, and a new texture clears it.
 */
#include "desktop/draw_target.h"

#include "engine/log.h"

namespace desktop {

std::unique_ptr<DrawTarget> DrawTarget::OpenWindow(const WindowPlace& place, const std::string& title, std::string& error) {
  // Each early return below destroys this half-built target, and its destructor releases just the
  // parts that exist.
  std::unique_ptr<DrawTarget> target(new DrawTarget());
  // High-density displays get a drawing of their own pixel size, so text stays sharp at 200 %.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (place.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  target->window_ = SDL_CreateWindow(title.c_str(), place.x, place.y, place.width, place.height, flags);
  if (!target->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  target->renderer_ = SDL_CreateRenderer(target->window_, -1,
                                         SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!target->renderer_) {
    engine::LogWarning("Window", std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    // The software renderer also needs target textures, because windowed frames are drawn into
    // one.
    target->renderer_ = SDL_CreateRenderer(target->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!target->renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  // Makes the first frame texture. If the window has no size yet this still succeeds without one,
  // which is why BeginFrame and Repaint test frame_.
  if (!target->Refresh(error)) return nullptr;
  return target;
}

std::unique_ptr<DrawTarget> DrawTarget::OpenHeadless(int width, int height, std::string& error) {
  std::unique_ptr<DrawTarget> target(new DrawTarget());
  target->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (target->surface_) target->renderer_ = SDL_CreateSoftwareRenderer(target->surface_);
  // renderer_ stays null when the surface failed as well, so one test covers both steps.
  if (!target->renderer_) {
    error = std::string("cannot make an off-screen frame: ") + SDL_GetError();
    return nullptr;
  }
  target->width_ = width;
  target->height_ = height;
  return target;
}

// The order matters: destroying a renderer also frees its textures, so the texture goes first, and
// the renderer goes before the surface or window it draws on.
DrawTarget::~DrawTarget() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
}

bool DrawTarget::MakeFrameTexture(std::string& error) {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
  if (!frame_) {
    error = std::string("cannot make the frame texture: ") + SDL_GetError();
    return false;
  }
  // A new texture has no defined content, so NeedsRedraw must answer true until a frame is drawn.
  drewFrame_ = false;
  return true;
}

bool DrawTarget::Refresh(std::string& error) {
  if (IsHeadless()) return true;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  // The old size and texture are kept, so coming back at the same size needs no new frame.
  if (width <= 0 || height <= 0) return true;  // minimised
  if (frame_ && width == width_ && height == height_) return true;
  width_ = width;
  height_ = height;
  return MakeFrameTexture(error);
}

void DrawTarget::ToggleFullScreen() {
  if (!window_) return;
  // The desktop full-screen flag is made of several bits, and a match on one of them counts as
  // full screen.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    engine::LogWarning("Window", std::string("cannot change full screen: ") + SDL_GetError());
}

engine::Vec2 DrawTarget::WindowToPixels(float x, float y) const {
  if (!window_) return {x, y};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // With an 800-wide window and a 1600-pixel drawing, x = 100 becomes 100 * 1600 / 800 = 200. A
  // zero window size leaves the coordinate as it is instead of dividing by it.
  return {w > 0 ? x * width_ / w : x, h > 0 ? y * height_ / h : y};
}

void DrawTarget::BeginFrame() {
  if (frame_) SDL_SetRenderTarget(renderer_, frame_);
}

void DrawTarget::EndFrame() {
  drewFrame_ = true;
  Repaint();
}

void DrawTarget::Repaint() {
  if (!frame_ || !drewFrame_) return;
  // A null target is the window itself; the clip is lifted so that the whole frame is copied.
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

SDL_Surface* DrawTarget::ReadFrame() {
  if (!drewFrame_) return nullptr;
  // The conversion makes a new surface even when the format is the same, so the caller may free it
  // without touching the live frame.
  if (surface_) return SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!copy) return nullptr;
  // Read from the texture, since the window's own buffer is not dependable after a present.
  // Afterwards the renderer points at the window again, whether or not the read worked.
  SDL_SetRenderTarget(renderer_, frame_);
  int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch);
  SDL_SetRenderTarget(renderer_, nullptr);
  if (result != 0) {
    SDL_FreeSurface(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace desktop
