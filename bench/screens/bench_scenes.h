// The screens the desktop benchmark draws, each one small entry: a name, a line on what the
// player sees, the edition it runs in, and a set-up that drives the game there (a script of the
// lexicarta script format, with the debug hooks). A set-up that does not reach its scene answers
// why, and the benchmark stops without a figure for it.
//
// To add a screen, add an entry to BenchScenes() whose script ends once that screen shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace desktop {
class DesktopApp;
}

namespace bench {

struct BenchScene {
  std::string name;      // one word, used on the command line and in file names
  std::string shows;     // what the player sees
  std::string language;  // "he" or "en"
  // Drives a freshly started game to the scene; an empty answer when the scene shows, else why not.
  std::function<std::string(desktop::DesktopApp&)> setUp;
  // False for scenes that change every frame by design (a timer, a turning wheel): no idle count.
  bool settles = true;
  // Input given before each measured frame (a finger dragging the map), frame numbers from 0.
  std::function<void(desktop::DesktopApp&, int frame)> eachFrame = nullptr;
};

const std::vector<BenchScene>& BenchScenes();
// The scene of that name; it must be in the table.
const BenchScene& BenchSceneNamed(const std::string& name);

// Debug hooks only the benchmark uses (a word search wider than any shipped level).
void RegisterBenchHooks();

}  // namespace bench
