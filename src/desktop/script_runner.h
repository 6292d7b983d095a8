// The script runner: drives the game like a player from a line-based script (the format is in
// docs/script-format.md): waits and frames, taps, presses, moves, releases and traces on scene
// objects or reference-resolution points, the back key, typing, screenshots, scene dumps,
// expectations on the scene tree, debug hooks and the autoplay bot. A script may state the edition
// it is written for. The first failing line stops the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace desktop {

// What the runner needs from the front end.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  virtual engine::Runtime& GameRuntime() = 0;
  // One whole frame: input, update, drawing.
  virtual void RunFrame() = 0;
  // Seconds each frame advances the game's time, or 0 when frames follow the real clock.
  virtual double FixedStep() const = 0;
  virtual bool SaveScreenshot(const std::string& path, std::string& error) = 0;
  virtual bool DebugMode() const = 0;
  virtual bool QuitRequested() const = 0;
  // The sounds asked for since the last call, oldest first, as "Group/variation" (recorded in
  // debug mode only).
  virtual std::vector<std::string> TakeSoundsPlayed() = 0;
};

// The edition a script states with its `lang he|en` line before its first other command: "he",
// "en", or "" when it states none. Nothing, with `error`, for a `lang` line of another form.
std::optional<std::string> ScriptLanguage(const std::string& text, std::string& error);

// Splits a script line into words; double quotes keep spaces (\" and \\ inside them).
// Nothing and `error` for an unclosed quote.
std::optional<std::vector<std::string>> SplitScriptLine(const std::string& line, std::string& error);

// A point of the 1080x1920 reference resolution (origin top left, y down) in screen pixels:
// the reference is scaled to fit the screen and centred, as the canvases place it.
engine::Vec2 ReferenceToScreen(engine::Vec2 point, engine::Vec2 screen);
// The screen point a player would touch to hit an object: its rectangle's centre, or its
// position for objects without a rectangle.
engine::Vec2 ObjectScreenCentre(engine::Runtime& runtime, const engine::SceneObject& object);

class ScriptRunner {
 public:
  ScriptRunner(FrameDriver& driver, std::string scriptName) : driver_(driver), name_(std::move(scriptName)) {}

  // Runs the script's lines in order; empty when every line passed, otherwise
  // "<script>:<line>: <what went wrong>".
  std::string Run(const std::string& text);
  // Reads and runs a script file.
  std::string RunFile(const std::string& path);

 private:
  std::string RunLine(const std::vector<std::string>& words);
  std::string RunFrames(int count);
  std::string Wait(double seconds);
  std::string Until(const std::vector<std::string>& words);
  // The target of a pointer command starting at words[first]: a path or "X Y".
  std::string Target(const std::vector<std::string>& words, size_t first, size_t& used, engine::Vec2& at);
  // Checks the condition in words[first...] ("PATH active", "PATH text TEXT" ...): a syntax
  // error, or empty with `failure` telling how the scene differs (empty when it holds).
  std::string Check(const std::vector<std::string>& words, size_t first, size_t& used, std::string& failure);
  std::string Call(const std::vector<std::string>& words);
  std::string ExpectSound(const std::vector<std::string>& words);
  std::string Language(const std::vector<std::string>& words) const;
  std::string Autoplay(const std::vector<std::string>& words);

  FrameDriver& driver_;
  std::string name_;
  engine::Vec2 pointer_;
  bool pointerDown_ = false;
  std::vector<std::string> sounds_;  // played and not yet matched by "expect sound"
  bool commandRun_ = false;  // a command other than `lang` has run
};

}  // namespace desktop
