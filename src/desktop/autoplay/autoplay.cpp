#include "desktop/autoplay/autoplay.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

#include "app/game_manager.h"
#include "desktop/autoplay/autoplay_levels.h"
#include "desktop/autoplay/level_bot.h"
#include "desktop/script_runner.h"
#include "engine/runtime.h"
#include "platform/settings.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "puzzle/level_bundle.h"
#include "puzzle/level_controller.h"
#include "ui/screen_controller.h"

namespace desktop::autoplay {

namespace {

constexpr double kStartSeconds = 40;    // for the start-up: the hosted services and the sign-in
constexpr double kContentSeconds = 20;  // for the level content it downloads
constexpr float kStartCoins = 1000;   // enough for a clue on every level with a clock

bool IsEnglishEdition() { return platform::Settings::Current().String("language", "he") == "en"; }
const char* EditionName(bool english) { return english ? "English" : "Hebrew"; }

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The start-up and its downloads go over the network, which answers in real time, while headless
// frames run ahead of it and slow down less under load: a wait for them is over only when its
// time has passed on the game's clock and on the wall clock.
class Deadline {
 public:
  Deadline(const engine::Runtime& runtime, double seconds)
      : runtime_(runtime), gameEnd_(runtime.GameTime() + seconds), realEnd_(RealSeconds() + seconds) {}
  bool Passed() const { return runtime_.GameTime() >= gameEnd_ && RealSeconds() >= realEnd_; }

 private:
  const engine::Runtime& runtime_;
  double gameEnd_, realEnd_;
};

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The start-up has settled, so that nothing switches the screen under the bot: the intro has
// gone and the sign-in has decided (a fresh data folder waits at the sign-up form; a player it
// signed in is on the map).
bool StartedUp(engine::Runtime& runtime) {
  if (!lex::ScreenController::instance || !lex::LevelController::instance || runtime.FindPath("IntroCanvas/intro"))
    return false;
  if (lex::GameManager::instance && lex::GameManager::instance->IsStartupRunning()) return false;
  return !lex::CommonData::dbUser || lex::ScreenController::currScreen == lex::ScreenController::Screens::Maps;
}

bool WaitForStart(FrameDriver& driver, std::string& error) {
  engine::Runtime& runtime = driver.GameRuntime();
  for (Deadline start(runtime, kStartSeconds); !StartedUp(runtime) && !start.Passed() && !driver.QuitRequested();)
    driver.RunFrame();
  if (!StartedUp(runtime)) {
    error = "the game did not start within " + Decimal(kStartSeconds) + " s";
    return false;
  }
  // The level content the start-up downloads: until it has come, its loading dialog would cover
  // the board and its levels be added under the bot.
  lex::LevelController& levels = *lex::LevelController::instance;
  for (Deadline content(runtime, kContentSeconds); !levels.isDoneBundle && !content.Passed() && !driver.QuitRequested();)
    driver.RunFrame();
  if (!levels.isDoneBundle) {
    error = "the level content the game downloads at start did not come within " + Decimal(kContentSeconds) + " s";
    return false;
  }
  return true;
}

// The folder's levels take the catalogue's place, so that the game asks the catalogue about the
// level on the board (the tutorial's kind, the clock) and gets these.
bool UseFolder(lex::LevelController& levels, const std::string& folder, std::string& error) {
  std::optional<lex::LevelCatalogue> read = ReadLevelFolder(folder, error);
  if (!read) return false;
  const bool english = IsEnglishEdition();
  for (const LevelToPlay& entry : PlayOrder(*read)) {
    if (entry.level->isEnglish == english) continue;
    error = folder + ": " + entry.level->name + " is a level of the " + EditionName(entry.level->isEnglish) +
            " edition, but the game runs the " + EditionName(english) + " one (--lang " +
            (english ? "he" : "en") + ")";
    return false;
  }
  levels.levels = std::move(read->levels);
  levels.dailyLevels = std::move(read->dailyLevels);
  levels.vipLevels = std::move(read->vipLevels);
  levels.alreadyLoadedBundle = true;  // no later download adds to them
  return true;
}

// The levels the game holds, or else those of the bundle the build ships with the game.
bool UseShippedLevels(FrameDriver& driver, lex::LevelController& levels, std::string& error) {
  if (!PlayOrder(levels).empty()) return true;
  std::shared_ptr<lex::LevelBundle> bundle = OpenShippedBundle(error);
  if (!bundle) return false;
  levels.StartCoroutine(levels.SerializeLevelsBundleIE(std::move(bundle)));
  for (Deadline read(driver.GameRuntime(), kContentSeconds); PlayOrder(levels).empty() && !read.Passed() && !driver.QuitRequested();)
    driver.RunFrame();
  levels.alreadyLoadedBundle = true;  // no download adds the same levels again
  if (PlayOrder(levels).empty()) error = "the shipped level bundle holds no level";
  return error.empty();
}

void SignInFreshPlayer() {
  auto player = std::make_shared<lex::DBUser>("Autoplay");
  player->SetCurrentLevel(0);
  lex::CommonData::dbUser = std::move(player);
  lex::PlayerAPI::SetCoins(kStartCoins);
}

// "en map 12 Level_12 Proverb, gold, 60 s clock"
std::string Describe(const LevelToPlay& entry) {
  const lex::Level& level = *entry.level;
  std::string text = std::string(level.isEnglish ? "en " : "he ") + ListName(entry.list) + " " +
                     std::to_string(entry.number) + " " + level.name + " " + std::string(lex::LevelTypeName(level.levelType));
  if (level.isGoldLevel) text += ", gold";
  if (level.timeLimit > 0) text += ", " + Decimal(level.timeLimit) + " s clock";
  return text;
}

std::string Report(const LevelOutcome& outcome) {
  std::string text = outcome.finished ? "finished in " + Decimal(outcome.seconds) + " s" : "NOT FINISHED";
  text += ", " + Counted(outcome.drags, "drag", "drags") + ", " + std::to_string(outcome.wrongAnswers) + " wrong";
  if (outcome.clues > 0) text += ", " + Counted(outcome.clues, "clue", "clues");
  for (size_t i = 0; i < outcome.notes.size(); ++i) text += (i == 0 ? ": " : "; ") + outcome.notes[i];
  return text;
}

struct Totals {
  int map = 0, daily = 0, vip = 0;
  int finished = 0, drags = 0, wrong = 0, clues = 0;
  double playSeconds = 0;
};

void Count(Totals& totals, const LevelToPlay& entry, const LevelOutcome& outcome) {
  (entry.list == LevelList::Map ? totals.map : entry.list == LevelList::Daily ? totals.daily : totals.vip)++;
  totals.finished += outcome.finished ? 1 : 0;
  totals.drags += outcome.drags;
  totals.wrong += outcome.wrongAnswers;
  totals.clues += outcome.clues;
  totals.playSeconds += outcome.seconds;
}

std::string Summary(const Totals& totals, int levels, double realSeconds) {
  return "autoplay: " + std::to_string(totals.finished) + " of " + std::to_string(levels) + " levels of the " +
         EditionName(IsEnglishEdition()) + " edition finished (" + std::to_string(totals.map) + " map, " +
         std::to_string(totals.daily) + " daily, " + std::to_string(totals.vip) + " VIP): " +
         Counted(totals.drags, "drag", "drags") + ", " + Counted(totals.wrong, "wrong answer", "wrong answers") + ", " +
         Counted(totals.clues, "clue", "clues") + "; " + Decimal(totals.playSeconds) + " s of play in " +
         Decimal(realSeconds) + " s, " + Decimal(realSeconds > 0 ? levels / realSeconds : 0) + " levels per second";
}

}  // namespace

AutoplayResult Autoplay(FrameDriver& driver, const std::string& target, std::ostream& out) {
  AutoplayResult result;
  const double startedAt = RealSeconds();
  if (!WaitForStart(driver, result.error)) return result;
  lex::LevelController& levels = *lex::LevelController::instance;
  bool ready = target == "all" ? UseShippedLevels(driver, levels, result.error) : UseFolder(levels, target, result.error);
  if (!ready) return result;
  SignInFreshPlayer();

  std::vector<LevelToPlay> order = PlayOrder(levels);
  result.levels = static_cast<int>(order.size());
  LevelBot bot(driver);
  Totals totals;
  for (const LevelToPlay& entry : order) {
    if (driver.QuitRequested()) break;
    LevelOutcome outcome = bot.Play(entry);
    std::string problem;
    if (outcome.finished && !bot.SettleOnMap(problem)) {
      outcome.finished = false;
      outcome.notes.push_back(problem);
    }
    Count(totals, entry, outcome);
    out << Describe(entry) << ": " << Report(outcome) << std::endl;
  }
  result.unfinished = result.levels - totals.finished;
  out << Summary(totals, result.levels, RealSeconds() - startedAt) << std::endl;
  return result;
}

std::string FailureMessage(const AutoplayResult& result) {
  if (!result.error.empty()) return "autoplay: " + result.error;
  if (result.unfinished == 0) return "";
  return "autoplay: " + std::to_string(result.unfinished) + " of " + std::to_string(result.levels) + " levels not finished";
}

}  // namespace desktop::autoplay
