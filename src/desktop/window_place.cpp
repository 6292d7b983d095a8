/*
 * Turns a window's size, position and full-screen flag into JSON and back, and checks them against
 * SDL's live window and displays. Loading yields either a complete place that passed the size
 * check or nothing, so the caller can fall back to its default. PlaceOf and OnSomeDisplay query
 * SDL without moving or resizing the window; applying their result is left to the caller.
 */
#include "desktop/window_place.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/atomic_file.h"

namespace desktop {

namespace {

constexpr const char* kTag = "Window";
constexpr int kSmallest = 200;    // a window smaller than this was not left so on purpose
constexpr int kLargest = 16384;
constexpr int kMustShow = 64;     // pixels of the window a display must show in each direction

bool Usable(const WindowPlace& place) {
  return place.width >= kSmallest && place.height >= kSmallest && place.width <= kLargest && place.height <= kLargest;
}

}  // namespace

std::string WindowPlaceFile(const std::string& dataDir) { return dataDir + "/window.json"; }

std::optional<WindowPlace> LoadWindowPlace(const std::string& dataDir) {
  std::string error;
  std::optional<std::string> text = platform::ReadWholeFile(WindowPlaceFile(dataDir), &error);
  if (!text) {
    if (!error.empty()) engine::LogWarning(kTag, "cannot read the window's place: " + error);
    return std::nullopt;
  }
  // With exceptions turned off here, malformed text gives a discarded value; the first at() below
  // then throws, so bad JSON and a missing key end in the same catch.
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  WindowPlace place;
  try {
    place.x = json.at("x").get<int>();
    place.y = json.at("y").get<int>();
    place.width = json.at("width").get<int>();
    place.height = json.at("height").get<int>();
    place.fullScreen = json.value("fullScreen", false);
  } catch (const nlohmann::json::exception&) {
    engine::LogWarning(kTag, WindowPlaceFile(dataDir) + " is not a window's place; the window opens at its default");
    return std::nullopt;
  }
  if (!Usable(place)) {
    engine::LogWarning(kTag, "the kept window size " + std::to_string(place.width) + "x" + std::to_string(place.height) +
                                 " is out of range; the window opens at its default");
    return std::nullopt;
  }
  return place;
}

bool SaveWindowPlace(const std::string& dataDir, const WindowPlace& place) {
  nlohmann::json json = {{"x", place.x}, {"y", place.y}, {"width", place.width}, {"height", place.height},
                         {"fullScreen", place.fullScreen}};
  std::string error;
  if (platform::WriteFileAtomically(WindowPlaceFile(dataDir), json.dump(), &error)) return true;
  engine::LogWarning(kTag, "cannot keep the window's place: " + error);
  return false;
}

WindowPlace PlaceOf(SDL_Window* window, const WindowPlace& lastWindowed) {
  WindowPlace place = lastWindowed;
  // The desktop flag contains the plain full-screen bit too, so either kind of full screen counts.
  place.fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  // Asking SDL now would give the screen-filling geometry, so the last windowed one is kept.
  if (place.fullScreen) return place;
  SDL_GetWindowPosition(window, &place.x, &place.y);
  SDL_GetWindowSize(window, &place.width, &place.height);
  return place;
}

WindowPlace OnSomeDisplay(WindowPlace place) {
  if (place.x == SDL_WINDOWPOS_CENTERED || place.y == SDL_WINDOWPOS_CENTERED) return place;
  const SDL_Rect window{place.x, place.y, place.width, place.height};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds, shown;
    if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) continue;
    // Both limits must hold on one display: a 540 wide window at x 1880 on a 1920 wide area shows
    // 40 columns, under 64, and does not count there.
    if (SDL_IntersectRect(&window, &bounds, &shown) && shown.w >= kMustShow && shown.h >= kMustShow) return place;
  }
  place.x = place.y = SDL_WINDOWPOS_CENTERED;
  return place;
}

}  // namespace desktop
