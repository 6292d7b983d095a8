// Memory of the game in a window, measured in child processes of the benchmark (a process keeps
// a driver it has once loaded): one window on the GL renderer (Mesa's driver under Xvfb), one on
// SDL's software renderer (Mesa never loads), at each size. Each child opens the board of a map
// level, runs 300 frames and reports its resident memory, what of it Mesa's libraries hold, the
// game's own parts (pictures, drawings cached at their size, texts, fonts), and the process's CPU
// per frame when every frame is drawn.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "desktop/command_line.h"

namespace bench {

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:").
long StatusKilobytes(const char* key);

// The child: a window with `renderer` ("opengl" or "software"); prints one line of figures.
// An error text when the board did not show.
std::string RunWindowChild(const std::string& renderer, desktop::CommandLine options);

// Runs both children at each size and prints their figures and the game's own memory against
// its budget. Without a display it prints why it skipped; an error text when a child failed.
std::string PrintWindowMemory(const std::string& benchmarkPath, const std::vector<std::pair<int, int>>& sizes);

}  // namespace bench
