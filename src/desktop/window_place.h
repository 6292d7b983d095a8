// Where the game's window stands: its size, its position on the desktop and whether it fills
// the screen, kept in <data-dir>/window.json when the game ends so the next start opens the
// window where the player left it. A place that no display shows any more (a monitor unplugged)
// opens centred instead; a damaged file is ignored with one log line.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace desktop {

struct WindowPlace {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int width = 540;
  int height = 1170;
  bool fullScreen = false;
};

std::string WindowPlaceFile(const std::string& dataDir);
// The kept place, or nothing when none is kept (or it cannot be used).
std::optional<WindowPlace> LoadWindowPlace(const std::string& dataDir);
bool SaveWindowPlace(const std::string& dataDir, const WindowPlace& place);
// The window's place now (its windowed size and position, even while it fills the screen).
WindowPlace PlaceOf(SDL_Window* window, const WindowPlace& lastWindowed);
// The place itself when some display shows enough of it, else the same size centred.
WindowPlace OnSomeDisplay(WindowPlace place);

}  // namespace desktop
