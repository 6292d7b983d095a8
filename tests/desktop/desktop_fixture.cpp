/*
 * Builds a small game in temporary folders, runs it without a display and turns its screenshots
 * into numbers that tests can compare. SceneFixture writes the scene, starts the app in its
 * constructor and keeps the result for Started(), which tests check before using the scene. Shot
 * runs a frame, saves it as a PNG and decodes that file into a Picture. ScreenRect gives the box
 * to look at, InkColumns and InkRows mark the bright lines inside it, and Runs joins those marks
 * into spans.
 */
#include "desktop_fixture.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/draw_list.h"
#include "engine/runtime.h"
#include "engine/world/camera.h"

namespace desktop_testing {

desktop::CommandLine HeadlessOptions(const std::vector<std::string>& contentFolders, const std::string& dataDir) {
  desktop::CommandLine options;
  options.headless = true;
  options.frames = 1;
  options.contentFolders = contentFolders;
  options.dataDir = dataDir;
  options.width = 1080;
  options.height = 1920;
  return options;
}

SceneFixture::SceneFixture(const std::string& objects, const std::vector<std::string>& pictureFolders) {
  content_.Write("scenes/scenes.json", R"({"scenes": ["Test"]})");
  // `objects` is spliced unchanged into the canvas's children array, so several objects need
  // commas between them.
  content_.Write("scenes/Test.json", R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#183241"}]},
    {"name": "C", "rect": {}, "components": [{"type": "Canvas"}], "children": [)" + objects + "]}]}");
  std::vector<std::string> folders = {content_.Path()};
  folders.insert(folders.end(), pictureFolders.begin(), pictureFolders.end());
  app_ = std::make_unique<desktop::DesktopApp>(HeadlessOptions(folders, data_.Path()));
  started_ = app_->Start() == desktop::kExitOk;
}

engine::SceneObject* SceneFixture::Find(const std::string& path) { return app_->GameRuntime().FindPath(path); }

std::unique_ptr<Picture> SceneFixture::Shot() {
  app_->RunFrame();
  std::string path = data_.Path() + "/shot.png", error;
  // A failed save gives null, while a file that cannot be decoded gives a Picture whose Ok() is
  // false, so callers check both.
  if (!app_->SaveScreenshot(path, error)) return nullptr;
  return std::make_unique<Picture>(path);
}

Box SceneFixture::ScreenRect(const std::string& path) {
  engine::SceneObject* object = Find(path);
  if (!object) return {};
  engine::Runtime& runtime = app_->GameRuntime();
  engine::Affine2D toScreen = runtime.MainCamera()->WorldToScreen(runtime.ScreenSize()) * object->WorldMatrix();
  engine::Rect r = engine::ScreenBounds(toScreen, object->LocalRect());
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height)};
}

Picture::Picture(const std::string& pngPath) {
  SDL_Surface* loaded = IMG_Load(pngPath.c_str());
  if (!loaded) return;
  surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
}

Picture::~Picture() { SDL_FreeSurface(surface_); }

Rgb Picture::At(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
  // The pitch is a row's length in bytes and may include padding, so the row is found in bytes
  // before x indexes whole 32-bit pixels.
  Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch)[x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

int Picture::AlphaAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  return static_cast<int>(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch)[x] >> 24);
}

std::vector<bool> Picture::InkColumns(int left, int top, int right, int bottom, int threshold) const {
  std::vector<bool> ink(std::max(0, right - left), false);
  // Entry 0 stands for column `left`, and a column's scan stops at its first bright pixel.
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom && !ink[x - left]; ++y) ink[x - left] = At(x, y).Brightness() > threshold;
  return ink;
}

std::vector<bool> Picture::InkRows(int left, int top, int right, int bottom, int threshold) const {
  std::vector<bool> ink(std::max(0, bottom - top), false);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right && !ink[y - top]; ++x) ink[y - top] = At(x, y).Brightness() > threshold;
  return ink;
}

std::vector<Span> Runs(const std::vector<bool>& marks, int minGap) {
  std::vector<Span> runs;
  int gap = minGap;
  for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
    if (marks[i]) {
      // Marks 1 0 0 1 give [0,1) and [3,4) with minGap 2, but the single run [0,4) with minGap 3.
      if (gap >= minGap || runs.empty()) runs.push_back({i, i + 1});
      else runs.back().end = i + 1;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return runs;
}

}  // namespace desktop_testing
