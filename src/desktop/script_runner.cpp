/*
 * Drives the running game from a text script of one command per line, for automated checks. Run
 * splits a line into words and hands them to RunLine, which sends input, runs frames through the
 * driver or checks the scene. Each step returns an empty string on success or a message on
 * failure; the first message ends the run, prefixed with the script's name and line number. The
 * pointer's state, the sounds not yet matched and whether a command has run are kept in the
 * runner, so they carry over from one line to the next.
 */
#include "desktop/script_runner.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "desktop/autoplay/autoplay.h"
#include "desktop/startup_paths.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_dump.h"
#include "engine/scene_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "platform/debug_hooks.h"
#include "platform/settings.h"

namespace desktop {

namespace {

// The screen size that X Y positions in scripts are written for; ReferenceToScreen fits it to the
// real one.
constexpr engine::Vec2 kReference{1080, 1920};
constexpr double kDefaultUntilSeconds = 10;

// True only when the whole word is a finite number: "12px" stops after two characters and fails,
// and "inf" and "nan" are refused. std::stod throws on words that are no number or out of range,
// which counts as false too. `out` may have been changed even when the result is false.
bool ParseNumber(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// Seconds on a clock that never jumps when the system time is set; only differences between two
// calls mean anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The object's own text wins over one found among its children, so a script can name a button and
// check its label.
const engine::Text* TextOf(const engine::SceneObject& object) {
  if (auto* text = object.GetComponent<engine::Text>()) return text;
  return object.GetComponentInChildren<engine::Text>(true);
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

bool IsEdition(const std::string& word) { return word == "he" || word == "en"; }

// Stream formatting drops trailing zeros, so messages say "10 s" where std::to_string would give
// "10.000000".
std::string FormatSeconds(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

}  // namespace

// Words are separated by white space; one that starts with a quote runs to the closing quote and
// may hold spaces or be empty. A quote inside an unquoted word is an ordinary character. Gives
// nullopt and sets `error` only when a quote stays open; otherwise `error` is left as it was.
std::optional<std::vector<std::string>> SplitScriptLine(const std::string& line, std::string& error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) {
        error = "a quote is not closed";
        return std::nullopt;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

// Reads the edition a script asks for without running it. Only the first line that is neither
// blank nor a # comment counts: if it is not a lang line the answer is an empty string, which
// differs from nullopt, the answer for a malformed line.
std::optional<std::string> ScriptLanguage(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    auto words = SplitScriptLine(line, error);
    if (!words) return std::nullopt;
    if (words->empty() || words->front().front() == '#') continue;
    if (words->front() != "lang") return "";
    if (words->size() != 2 || !IsEdition((*words)[1])) {
      error = "lang is followed by he or en";
      return std::nullopt;
    }
    return (*words)[1];
  }
  return "";
}

// Scales by the tighter side and centres the rest. On a 1080x2400 screen the scale is min(1, 1.25)
// = 1 and the offset is (0, 240), so 540 960 lands on 540 1200, again the middle.
engine::Vec2 ReferenceToScreen(engine::Vec2 point, engine::Vec2 screen) {
  float scale = std::min(screen.x / kReference.x, screen.y / kReference.y);
  engine::Vec2 offset{(screen.x - kReference.x * scale) * 0.5f, (screen.y - kReference.y * scale) * 0.5f};
  return offset + point * scale;
}

// Aims at the middle of the object's rectangle, wherever its pivot lies; an object without a
// rectangle is aimed at by its own origin. The position holds for this moment only, so callers ask
// again after the object may have moved.
engine::Vec2 ObjectScreenCentre(engine::Runtime& runtime, const engine::SceneObject& object) {
  engine::Camera* camera = runtime.MainCamera();
  engine::Affine2D toScreen = camera ? camera->WorldToScreen(runtime.ScreenSize()) : engine::Affine2D{};
  engine::Vec2 local = object.HasRect() ? object.LocalRect().center() : engine::Vec2{0, 0};
  return (toScreen * object.WorldMatrix()).Apply(local);
}

std::string ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return path + ": cannot read the script";
  std::stringstream text;
  text << in.rdbuf();
  return Run(text.str());
}

std::string ScriptRunner::Run(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Scripts saved with Windows line ends leave a carriage return that getline does not remove.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string error;
    auto words = SplitScriptLine(line, error);
    if (words && (words->empty() || words->front().front() == '#')) continue;
    // When splitting failed, `error` already holds the reason and the line is not run.
    if (words) error = RunLine(*words);
    if (!error.empty()) return name_ + ":" + std::to_string(number) + ": " + error;
    // Tested after the error, so a line that failed while the game was quitting is still reported;
    // otherwise quitting ends the script as a success.
    if (driver_.QuitRequested()) break;  // the game was asked to quit: nothing more to drive
  }
  return "";
}

std::string ScriptRunner::RunFrames(int count) {
  for (int i = 0; i < count && !driver_.QuitRequested(); ++i) driver_.RunFrame();
  return "";
}

std::string ScriptRunner::Wait(double seconds) {
  double step = driver_.FixedStep();
  // With a fixed step the wait is a whole number of frames, rounded up: 0.05 s at a step of 0.02
  // is 2.5, so 3 frames. The tiny subtraction keeps a quotient that rounding left a hair above a
  // whole number from costing one frame more.
  if (step > 0) return RunFrames(static_cast<int>(std::ceil(seconds / step - 1e-9)));
  engine::Runtime& runtime = driver_.GameRuntime();
  // Without a fixed step, frames vary in length, so the wait follows the game's clock and ends
  // with the first frame that reaches it.
  double end = runtime.GameTime() + seconds;
  while (runtime.GameTime() < end && !driver_.QuitRequested()) driver_.RunFrame();
  return "";
}

// Finds the screen point meant by the words from `first` on, and reports in `used` how many it
// took, so the caller can refuse leftovers. Two numbers in a row are a position; anything else is
// an object path, so a lone number is looked up as a path.
std::string ScriptRunner::Target(const std::vector<std::string>& words, size_t first, size_t& used, engine::Vec2& at) {
  engine::Runtime& runtime = driver_.GameRuntime();
  double x = 0, y = 0;
  if (first + 1 < words.size() && ParseNumber(words[first], x) && ParseNumber(words[first + 1], y)) {
    at = ReferenceToScreen({static_cast<float>(x), static_cast<float>(y)}, runtime.ScreenSize());
    used = 2;
    return "";
  }
  if (first >= words.size()) return "needs an object path or X Y";
  engine::SceneObject* object = runtime.FindPath(words[first]);
  if (!object) return "no object at " + words[first];
  // A hidden object still has a position, and a touch there would hit whatever is shown in its
  // place.
  if (!object->ActiveInHierarchy()) return words[first] + " is not shown, so it cannot be touched";
  at = ObjectScreenCentre(runtime, *object);
  used = 1;
  return "";
}

// Keeps two outcomes apart: the returned string says the condition is badly written, `failure`
// says it is well written but does not hold now. Until depends on this: it gives up at once on the
// first and keeps waiting on the second.
std::string ScriptRunner::Check(const std::vector<std::string>& words, size_t first, size_t& used, std::string& failure) {
  if (first + 1 >= words.size()) return "needs PATH and active, inactive, exists, missing or text \"TEXT\"";
  const std::string& path = words[first];
  const std::string& state = words[first + 1];
  engine::SceneObject* object = driver_.GameRuntime().FindPath(path);
  used = 2;
  failure.clear();
  if (state == "exists" || state == "missing") {
    if ((object != nullptr) != (state == "exists")) failure = path + (object ? " exists" : " does not exist");
  } else if (state == "active" || state == "inactive") {
    // A missing object is neither active nor inactive, so both conditions fail; "missing" is the
    // one to use for it.
    if (!object) failure = path + " does not exist";
    else if (object->ActiveInHierarchy() != (state == "active"))
      failure = path + " is " + (object->ActiveInHierarchy() ? "active" : "inactive");
  } else if (state == "text") {
    if (first + 2 >= words.size()) return "text needs the expected text in quotes";
    used = 3;
    const std::string& expected = words[first + 2];
    const engine::Text* text = object ? TextOf(*object) : nullptr;
    std::string actual;
    // An input field's own text comes before any Text component, so what is compared is the
    // field's content.
    if (auto* field = object ? object->GetComponent<engine::InputField>() : nullptr) actual = field->text;
    else if (text) actual = text->text;
    if (!object) failure = path + " does not exist";
    else if (!text && !object->GetComponent<engine::InputField>()) failure = path + " has no text";
    else if (actual != expected) failure = path + " shows " + Quote(actual) + ", not " + Quote(expected);
  } else {
    return "unknown condition \"" + state + "\" (active, inactive, exists, missing or text)";
  }
  return "";
}

std::string ScriptRunner::Until(const std::vector<std::string>& words) {
  size_t used = 0;
  std::string failure;
  // The condition is tried before any frame runs, so one that already holds costs no time. The
  // words do not change later, so the calls in the loop need not look at the returned error again.
  if (std::string error = Check(words, 1, used, failure); !error.empty()) return error;
  double seconds = kDefaultUntilSeconds;
  // For until PATH text "Hi" 5, `used` is 3 and the seconds are words[4]; a sixth word is refused.
  if (1 + used < words.size() && (!ParseNumber(words[1 + used], seconds) || seconds < 0 || 2 + used < words.size()))
    return "until ends with an optional number of seconds";
  engine::Runtime& runtime = driver_.GameRuntime();
  // Work in the background (the backend, downloads) runs on the real clock, so the wait lasts
  // at least as long in real time as in game time.
  double gameEnd = runtime.GameTime() + seconds, realEnd = Now() + seconds;
  while (!failure.empty()) {
    // Both clocks must have run out: a fixed step can pass ten game seconds in far less real time.
    // A quit while the condition is unmet is a failure here, unlike in Wait.
    if ((runtime.GameTime() >= gameEnd && Now() >= realEnd) || driver_.QuitRequested())
      return "waited " + FormatSeconds(seconds) + " s, but " + failure;
    driver_.RunFrame();
    Check(words, 1, used, failure);
  }
  return "";
}

std::string ScriptRunner::Call(const std::vector<std::string>& words) {
  if (words.size() < 2) return "call needs a hook name";
  if (!driver_.DebugMode()) return "call needs debug mode (--debug)";
  // The words after the hook's name are passed on as text; the size check above keeps begin() + 2
  // within the list.
  std::string error = platform::DebugHooks::Call(words[1], {words.begin() + 2, words.end()});
  if (!error.empty()) return "call " + words[1] + ": " + error;
  return "";
}

// "expect sound GROUP [VARIATION]": the sound has played since the last sound this command
// matched; that one and everything before it are then used up, so lines in a row check order.
std::string ScriptRunner::ExpectSound(const std::vector<std::string>& words) {
  if (words.size() < 3 || words.size() > 4) return "expect sound needs a sound group and optionally a variation";
  if (!driver_.DebugMode()) return "expect sound needs debug mode (--debug), where sounds are recorded";
  // New sounds join those left over from earlier matches, keeping the order they were played in.
  for (std::string& played : driver_.TakeSoundsPlayed()) sounds_.push_back(std::move(played));
  const std::string& group = words[2];
  for (size_t i = 0; i < sounds_.size(); ++i) {
    const std::string& played = sounds_[i];
    // Comparing with the slash included keeps group "click" from matching "clicks/1".
    bool sameGroup = played.compare(0, group.size() + 1, group + "/") == 0;
    if (!sameGroup || (words.size() == 4 && played != group + "/" + words[3])) continue;
    // With a/1, b/2, c/1 waiting, a match on b removes the first two and leaves c/1, so expecting
    // a afterwards fails unless it plays again.
    sounds_.erase(sounds_.begin(), sounds_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return "";
  }
  std::string heard;
  for (const std::string& played : sounds_) heard += (heard.empty() ? "" : ", ") + played;
  return "expected sound " + group + (words.size() == 4 ? "/" + words[3] : "") + ": not played (since then: " +
         (heard.empty() ? "nothing" : heard) + ")";
}

// Changes no setting: it only confirms that the running game has the edition the script was
// written for.
std::string ScriptRunner::Language(const std::vector<std::string>& words) const {
  if (words.size() != 2 || !IsEdition(words[1])) return "lang is followed by he or en";
  if (commandRun_) return "lang comes before the first command";
  std::string running = platform::Settings::Current().String("language", "he");
  if (words[1] != running) return "the script is written for the " + words[1] + " edition, but the game runs the " + running + " one";
  return "";
}

// All three conditions are tested before anything is played, so a refused command leaves the
// player's data alone.
std::string ScriptRunner::Autoplay(const std::vector<std::string>& words) {
  if (words.size() != 2) return "autoplay takes a folder of levels or all";
  if (!driver_.DebugMode()) return "autoplay needs debug mode (--debug)";
  // Its player would take the place of the one kept in the player's own data folder.
  if (platform::Settings::Current().String("dataDir") == DefaultDataFolder())
    return "autoplay plays with a player of its own: give the game a --data-dir of its own";
  return autoplay::FailureMessage(autoplay::Autoplay(driver_, words[1], std::cout));
}

std::string ScriptRunner::RunLine(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  if (command == "lang") return Language(words);
  // Set for every command but lang, before it runs, so Language can refuse a lang line that comes
  // too late.
  commandRun_ = true;
  engine::InputRouter& input = driver_.GameRuntime().Input();
  // `expected` counts the command word too: tap 10 20 30 uses two words for its target, so
  // extra(3) finds the fourth and complains.
  auto extra = [&](size_t expected) {
    return words.size() > expected ? "too many words after " + command : std::string();
  };
  if (command == "wait" || command == "frames") {
    double value = 0;
    if (words.size() != 2 || !ParseNumber(words[1], value) || value < 0)
      return command == "wait" ? "wait needs a number of seconds" : "frames needs a number of frames";
    // A fraction of a frame is dropped: frames 2.7 runs two.
    return command == "wait" ? Wait(value) : RunFrames(static_cast<int>(value));
  }
  if (command == "tap" || command == "press" || command == "move" || command == "release") {
    size_t used = 0;
    // A release without a target lets go where the pointer last was.
    engine::Vec2 at = pointer_;
    bool bare = command == "release" && words.size() == 1;
    if (!bare) {
      if (std::string error = Target(words, 1, used, at); !error.empty()) return command + ": " + error;
      if (std::string error = extra(1 + used); !error.empty()) return error;
    }
    // There is a single pointer, so a second touch cannot begin before the first has ended.
    if ((command == "tap" || command == "press") && pointerDown_) return command + ": the pointer is already down (release it first)";
    if (command == "release" && !pointerDown_) return "release: the pointer is not down";
    pointer_ = at;
    if (command == "tap" || command == "press") {
      input.PointerDown(at);
      pointerDown_ = true;
      // The touch gets a frame of its own before the release is sent, so a tap takes two frames
      // and the game sees the pointer down in one of them.
      driver_.RunFrame();
    }
    if (command == "move") {
      input.PointerMove(at);
      driver_.RunFrame();
    }
    if (command == "tap" || command == "release") {
      input.PointerUp(at);
      pointerDown_ = false;
      driver_.RunFrame();
    }
    return "";
  }
  if (command == "trace") {
    if (words.size() < 3) return "trace needs at least two object paths";
    if (pointerDown_) return "trace: the pointer is already down (release it first)";
    std::vector<engine::Vec2> points;
    for (size_t i = 1; i < words.size(); ++i) {
      size_t used = 0;
      engine::Vec2 at;
      // Each word is passed alone, so it can only be a path, never half of an X Y pair. All points
      // are found before the pointer goes down: a bad path sends no input, and objects that move
      // during the trace are not followed.
      if (std::string error = Target({words[0], words[i]}, 1, used, at); !error.empty()) return "trace: " + error;
      points.push_back(at);
    }
    input.PointerDown(points.front());
    driver_.RunFrame();
    // One frame for each point, so no object on the way is skipped; three paths take four frames
    // with the release.
    for (size_t i = 1; i < points.size(); ++i) {
      input.PointerMove(points[i]);
      driver_.RunFrame();
    }
    input.PointerUp(points.back());
    driver_.RunFrame();
    pointer_ = points.back();
    return "";
  }
  if (command == "key") {
    if (words.size() != 2 || (words[1] != "back" && words[1] != "backspace" && words[1] != "return"))
      return "key is followed by back, backspace or return";
    if (words[1] == "back") input.BackKey();
    else if (words[1] == "return") input.ReturnKey();
    else input.Backspace();
    driver_.RunFrame();
    return "";
  }
  if (command == "type") {
    if (words.size() < 2) return "type needs the text to type";
    std::string text = words[1];
    // Unquoted words are joined by single spaces; text with wider gaps needs quotes.
    for (size_t i = 2; i < words.size(); ++i) text += " " + words[i];
    input.TypeText(text);
    driver_.RunFrame();
    return "";
  }
  if (command == "screenshot" || command == "dump") {
    if (words.size() != 2) return command + " needs one file name";
    std::string error;
    // No frame is run first, so the file shows what the commands before it left.
    bool ok = command == "screenshot" ? driver_.SaveScreenshot(words[1], error)
                                      : engine::WriteSceneDump(driver_.GameRuntime(), words[1], &error);
    return ok ? "" : command + ": " + error;
  }
  // Must come before the general expect, which would take "sound" for an object path.
  if (command == "expect" && words.size() > 1 && words[1] == "sound") return ExpectSound(words);
  if (command == "expect") {
    size_t used = 0;
    std::string failure;
    if (std::string error = Check(words, 1, used, failure); !error.empty()) return "expect: " + error;
    if (std::string error = extra(1 + used); !error.empty()) return error;
    // Check has made sure words[2] exists; the message reads like "expected active: Menu is
    // inactive".
    return failure.empty() ? "" : "expected " + words[2] + ": " + failure;
  }
  if (command == "until") return Until(words);
  if (command == "call") return Call(words);
  if (command == "autoplay") return Autoplay(words);
  return "unknown command \"" + command + "\"";
}

}  // namespace desktop
