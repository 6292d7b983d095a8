// Helpers of the desktop tests: a headless game over a content folder, reading screenshots back
// and looking at their pixels, and running the lexicarta command.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop_app.h"
#include "engine/scene_object.h"
#include "support/run_game.h"
#include "support/temp_content.h"

namespace desktop_testing {

// A frame of the 1080x1920 reference size, so scene units are screen pixels.
desktop::CommandLine HeadlessOptions(const std::vector<std::string>& contentFolders, const std::string& dataDir);

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Brightness() const { return (r * 299 + g * 587 + b * 114) / 1000; }
  int Saturation() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// A decoded picture.
class Picture {
 public:
  explicit Picture(const std::string& pngPath);
  ~Picture();
  Picture(const Picture&) = delete;
  bool Ok() const { return surface_ != nullptr; }
  int Width() const { return surface_ ? surface_->w : 0; }
  int Height() const { return surface_ ? surface_->h : 0; }
  Rgb At(int x, int y) const;
  int AlphaAt(int x, int y) const;  // 0 to 255
  // Columns (x from `left` to `right`) that hold a pixel brighter than `threshold` between rows
  // `top` and `bottom`.
  std::vector<bool> InkColumns(int left, int top, int right, int bottom, int threshold = 128) const;
  std::vector<bool> InkRows(int left, int top, int right, int bottom, int threshold = 128) const;

 private:
  SDL_Surface* surface_ = nullptr;
};

struct Span {
  int begin = 0, end = 0;  // [begin, end)
  int Length() const { return end - begin; }
};
// Runs of true separated by at least `minGap` false entries.
std::vector<Span> Runs(const std::vector<bool>& marks, int minGap = 1);

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A headless game over a scene made of `objects` (JSON objects placed under a 1080x1920 canvas
// named "C", with a camera whose background is #183241), drawn at the reference size.
class SceneFixture {
 public:
  // `pictureFolders`: more content folders (with their Images/sprites.json) after the scene's.
  explicit SceneFixture(const std::string& objects, const std::vector<std::string>& pictureFolders = {});
  bool Started() const { return started_; }
  desktop::DesktopApp& App() { return *app_; }
  engine::SceneObject* Find(const std::string& path);
  // Runs a frame and reads back its screenshot.
  std::unique_ptr<Picture> Shot();
  // The object's rectangle on the screen.
  Box ScreenRect(const std::string& path);

 private:
  testing_support::TempContent content_, data_;
  std::unique_ptr<desktop::DesktopApp> app_;
  bool started_ = false;
};

// Runs the built lexicarta command with these arguments: its exit code, and its standard output
// and error together.
using CommandResult = testing_support::GameRun;
inline CommandResult RunLexicarta(const std::vector<std::string>& arguments) { return testing_support::RunGame(arguments); }

}  // namespace desktop_testing
