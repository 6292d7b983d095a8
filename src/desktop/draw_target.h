// Where frames are drawn: a resizable window with an accelerated renderer, or, headless, SDL's
// software renderer over an off-screen surface (no display needed). Either way the last drawn
// frame stays readable until the next one is drawn, for screenshots and screen capture, and a
// frame that would show the same picture need not be drawn or presented at all.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "desktop/window_place.h"
#include "engine/math.h"

namespace desktop {

class DrawTarget {
 public:
  static std::unique_ptr<DrawTarget> OpenWindow(const WindowPlace& place, const std::string& title, std::string& error);
  static std::unique_ptr<DrawTarget> OpenHeadless(int width, int height, std::string& error);
  ~DrawTarget();
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }
  SDL_Window* Window() const { return window_; }
  bool IsHeadless() const { return window_ == nullptr; }
  // Drawing size in pixels (on high-density screens larger than the window's size).
  engine::Vec2 PixelSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  // A point in window coordinates (mouse events) in drawing pixels.
  engine::Vec2 WindowToPixels(float x, float y) const;

  // Fills the screen, or stands in a window again.
  void ToggleFullScreen();
  // Follows a window resize; false and `error` when the frame cannot be remade.
  bool Refresh(std::string& error);
  // True until a frame has been drawn on the current frame surface (at the start, after a resize).
  bool NeedsRedraw() const { return !drewFrame_; }
  void BeginFrame();
  void EndFrame();
  // Shows the last drawn frame in the window again (it was uncovered); nothing headless.
  void Repaint();
  // A copy of the last drawn frame (ARGB8888); the caller frees it. nullptr before any frame.
  SDL_Surface* ReadFrame();

 private:
  DrawTarget() = default;
  bool MakeFrameTexture(std::string& error);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;      // headless frame
  SDL_Texture* frame_ = nullptr;        // windowed frame, copied to the window each frame
  int width_ = 0, height_ = 0;
  bool drewFrame_ = false;
};

}  // namespace desktop
