#include "desktop/autoplay/level_bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "desktop/autoplay/overlays.h"
#include "desktop/script_runner.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "puzzle/board_ui.h"
#include "puzzle/clue_controller.h"
#include "puzzle/letter.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "puzzle/word_placement.h"
#include "ui/screen_controller.h"

namespace desktop::autoplay {

namespace {

using lex::LetterController;
using Screens = lex::ScreenController::Screens;

constexpr double kOpenSeconds = 10;         // for the board to lay a level out
constexpr double kPlaySeconds = 90;         // for a level, beyond its time limit
constexpr double kCoveredSeconds = 8;       // for what covers the tiles to go by itself
constexpr double kDialogCloseSeconds = 2;   // for a tapped dialog to close
constexpr double kMapSeconds = 15;          // for the map to come back clear
constexpr double kMapQuietSeconds = 0.5;    // the map stays clear this long before the next level
constexpr int kMovesPerTile = 2;            // the finger passes between two tiles on its way
constexpr int kFramesAfterAnswer = 10;      // a look at what the answer did before the next drag
constexpr int kTriesPerWord = 2;

int Copies(const std::vector<std::string>& words, const std::string& word) {
  return static_cast<int>(std::count(words.begin(), words.end(), word));
}

// Where a word can be traced: a found word takes every placement of the same first cell with it.
int PlacesOf(const std::string& word) {
  std::vector<lex::GridPos> starts;
  for (const std::vector<lex::GridPos>& path : LetterController::GetWordIndexes(word))
    if (std::find(starts.begin(), starts.end(), path.front()) == starts.end()) starts.push_back(path.front());
  return static_cast<int>(starts.size());
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Cells(const std::vector<lex::GridPos>& path) {
  std::ostringstream out;
  for (size_t i = 0; i < path.size(); ++i) out << (i ? " " : "") << path[i].x << "," << path[i].y;
  return out.str();
}

bool ScreenShown(Screens screen) {
  lex::ScreenController* screens = lex::ScreenController::instance.get();
  engine::SceneObject* object = screens ? screens->GetScreen(screen) : nullptr;
  return lex::ScreenController::currScreen == screen && object && object->ActiveInHierarchy();
}

std::string WordsLeft() {
  size_t left = LetterController::boardWords.size();
  return std::to_string(left) + (left == 1 ? " word" : " words") + " left";
}

}  // namespace

LevelBot::LevelBot(FrameDriver& driver) : driver_(driver), hand_(driver) {}

double LevelBot::Now() const { return driver_.GameRuntime().GameTime(); }

// The clock waits for the start banner to go (for the start dialog on daily levels), runs, and
// stops at the level's end, won or lost.
bool LevelBot::ClockRanOut() {
  if (!board_) return false;
  if (board_->ClockRunsOrWaits()) clockSeen_ = true;
  return clockSeen_ && !board_->ClockRunsOrWaits() && !LetterController::boardWords.empty();
}

LevelOutcome LevelBot::Play(const LevelToPlay& entry) {
  LevelOutcome outcome;
  if (!Open(entry, outcome)) {
    LeaveBoard();
    return outcome;
  }
  if (AllWordsPlaced(entry, outcome)) PlayToEnd(entry, outcome);
  if (!outcome.finished) LeaveBoard();
  return outcome;
}

// The record stands on the level, so that the game treats it as the player's next level of its
// list (a first play: the tutorial on the first map levels, rewards, the record moving on).
void LevelBot::PutRecordOn(const LevelToPlay& entry) {
  lex::DBUser& player = *lex::CommonData::dbUser;
  const int index = entry.number - 1;
  switch (entry.list) {
    case LevelList::Map:
      player.SetCurrentLevel(index);
      lex::CommonData::currLevelPlaying = index;
      break;
    case LevelList::Daily: player.SetDailyLevelNum(index); break;
    case LevelList::VIP: player.SetVIPLevelNum(index); break;
  }
}

bool LevelBot::Open(const LevelToPlay& entry, LevelOutcome& outcome) {
  lex::LevelController* levels = lex::LevelController::instance.get();
  if (!levels || !lex::CommonData::dbUser) {
    outcome.notes.push_back("there is no level catalogue or no player to play with");
    return false;
  }
  PutRecordOn(entry);
  levels->LoadLevel(entry.level, entry.list != LevelList::Daily);
  const double giveUpAt = Now() + kOpenSeconds;
  auto laidOut = [&entry] {
    return lex::BoardUI::instance && lex::BoardUI::instance->currLevel == entry.level && ScreenShown(Screens::BoardCanvas);
  };
  while (!laidOut() && Now() < giveUpAt && !driver_.QuitRequested()) driver_.RunFrame();
  if (!laidOut()) {
    outcome.notes.push_back("the board did not open the level within " + std::to_string(int(kOpenSeconds)) + " s");
    return false;
  }
  board_ = lex::BoardUI::instance;
  startedAt_ = Now();
  lastWordAt_ = -1;
  clueTried_ = false;
  clueCoveredSince_ = -1;
  clockSeen_ = board_->ClockRunsOrWaits();
  coveredSince_ = -1;
  wrongInARow_ = 0;
  return true;
}

// A word the board gives no placement can never be traced; say which and why before trying.
bool LevelBot::AllWordsPlaced(const LevelToPlay& entry, LevelOutcome& outcome) {
  const lex::Level& level = *entry.level;
  if (std::string problem = lex::SetWordIndexes(level).problem; !problem.empty()) {
    outcome.notes.push_back("the board refuses the level: " + problem);
    return false;
  }
  for (const std::string& word : level.words) {
    const int copies = Copies(level.words, word);
    const int placed = PlacesOf(word);
    if (placed >= copies) continue;
    const char* line = level.levelType == lex::LevelType::WordSearch ? "no straight line" : "no path";
    outcome.notes.push_back(placed == 0 ? Quoted(word) + ": " + line + " of the grid spells it"
                                        : Quoted(word) + " is listed " + Counted(copies, "time", "times") +
                                              ", but the grid holds it in " + Counted(placed, "place", "places"));
    return false;
  }
  return true;
}

void LevelBot::PlayToEnd(const LevelToPlay& entry, LevelOutcome& outcome) {
  while (!driver_.QuitRequested()) {
    if (LetterController::boardWords.empty() && lastWordAt_ < 0) lastWordAt_ = Now();
    if (lastWordAt_ >= 0 && lex::ScreenController::currScreen != Screens::BoardCanvas) {
      outcome.finished = true;
      outcome.seconds = lastWordAt_ - startedAt_;
      return;
    }
    if (lex::ScreenController::currScreen != Screens::BoardCanvas) {
      outcome.notes.push_back((ClockRanOut() ? "the time ran out with " : "the board closed with ") + WordsLeft());
      return;
    }
    if (!Step(entry, outcome)) return;
  }
  outcome.notes.push_back("the game quit");
}

bool LevelBot::Step(const LevelToPlay& entry, LevelOutcome& outcome) {
  const double playedFor = Now() - startedAt_;
  if (playedFor > kPlaySeconds + entry.level->timeLimit) {
    std::string what = LetterController::boardWords.empty() ? "the level's end never came" : WordsLeft();
    outcome.notes.push_back("gave up after " + std::to_string(int(playedFor)) + " s: " + what);
    return false;
  }
  if (ClockRanOut()) {
    outcome.notes.push_back("the time ran out with " + WordsLeft());
    return false;
  }
  if (TapPastOpenDialog()) return true;
  if (!board_) {
    outcome.notes.push_back("the board went away");
    return false;
  }
  if (LetterController::boardWords.empty()) {
    driver_.RunFrame();  // the level's end is on its way
    return true;
  }
  if (board_->isTimeLimited() && !clueTried_ && TakeClue(outcome)) return true;

  const std::string word = LetterController::boardWords.front();
  std::vector<engine::SceneObject*> path = PathOf(word);
  if (path.empty()) {
    outcome.notes.push_back(Quoted(word) + " has no placement left on the board");
    return false;
  }
  if (engine::SceneObject* covered = CoveredTile(path)) {
    if (!covered->ActiveInHierarchy()) {
      lex::Letter* tile = covered->GetComponent<lex::Letter>();
      std::string cell = tile ? Cells({tile->letterPos}) : "?";
      outcome.notes.push_back("the tile " + cell + " of " + Quoted(word) + " takes no touches");
      return false;
    }
    if (coveredSince_ < 0) coveredSince_ = Now();
    if (Now() - coveredSince_ > kCoveredSeconds) {
      outcome.notes.push_back("stuck: " + DescribeCover(hand_.TouchedAt(hand_.CentreOf(*covered))) +
                              " covers the tiles of " + Quoted(word) + " and shows no button to close it");
      return false;
    }
    driver_.RunFrame();
    return true;
  }
  coveredSince_ = -1;
  Drag(word, path, outcome);
  return wrongInARow_ < kTriesPerWord;
}

bool LevelBot::TapPastOpenDialog() {
  engine::SceneObject* button = ButtonToGetPast(hand_);
  if (!button) return false;
  engine::Ref<engine::SceneObject> tapped(button);
  // A player waits for a dialog to stop moving before tapping it: a button that pops in slides
  // away from under a finger that is already down.
  if (!HoldsStill(tapped)) return true;
  hand_.Tap(*tapped);
  const double giveUpAt = Now() + kDialogCloseSeconds;
  while (tapped && hand_.CanTouch(*tapped) && Now() < giveUpAt && !driver_.QuitRequested()) driver_.RunFrame();
  return true;
}

bool LevelBot::HoldsStill(const engine::Ref<engine::SceneObject>& object) {
  auto pose = [this](const engine::SceneObject& shown) {
    engine::Vec2 centre = hand_.CentreOf(shown);
    return std::array<float, 3>{centre.x, centre.y, shown.LossyScale().x};
  };
  const std::array<float, 3> before = pose(*object);
  driver_.RunFrame();
  if (!object) return false;
  const std::array<float, 3> after = pose(*object);
  return std::abs(after[0] - before[0]) < 0.5f && std::abs(after[1] - before[1]) < 0.5f &&
         std::abs(after[2] - before[2]) < 1e-4f * std::max(1.0f, std::abs(before[2]));
}

// The clue a player with a clock takes: the clue button of the timer bar (not shown on daily
// levels, which have no clues).
bool LevelBot::TakeClue(LevelOutcome& outcome) {
  engine::SceneObject* bottom = board_->GetBoardItem(lex::BoardUI::BoardItems::BottomContainer);
  engine::SceneObject* button = bottom ? bottom->Find("time_container/clue_coin_butt") : nullptr;
  lex::ClueController* clues = lex::ClueController::instance.get();
  if (!button || !button->ActiveInHierarchy() || !clues) return false;
  if (!hand_.CanTouch(*button)) {
    // A dialog that was just tapped away still fades out over the button for a moment.
    if (clueCoveredSince_ < 0) clueCoveredSince_ = Now();
    if (Now() - clueCoveredSince_ <= kCoveredSeconds) {
      driver_.RunFrame();
      return true;
    }
    clueTried_ = true;
    outcome.notes.push_back("the clue button is covered by " + DescribeCover(hand_.TouchedAt(hand_.CentreOf(*button))));
    return true;
  }
  clueTried_ = true;
  const size_t revealed = clues->clueInds.size();
  hand_.Tap(*button);
  for (int i = 0; i < kFramesAfterAnswer; ++i) driver_.RunFrame();
  if (clues->clueInds.size() > revealed) ++outcome.clues;
  else outcome.notes.push_back("the clue button revealed no letter");
  return true;
}

std::vector<engine::SceneObject*> LevelBot::PathOf(const std::string& word) const {
  std::vector<std::vector<lex::GridPos>> placements = LetterController::GetWordIndexes(word);
  std::vector<engine::SceneObject*> path;
  if (placements.empty()) return path;
  for (lex::GridPos cell : placements.front()) {
    engine::SceneObject* tile = LetterController::boardLetters.At(cell);
    engine::SceneObject* area = tile ? tile->Find("letterData/interactableArea") : nullptr;
    if (!area) return {};
    path.push_back(area);
  }
  return path;
}

engine::SceneObject* LevelBot::CoveredTile(const std::vector<engine::SceneObject*>& path) const {
  for (engine::SceneObject* area : path)
    if (!hand_.CanTouch(*area)) return area;
  return nullptr;
}

void LevelBot::Drag(const std::string& word, const std::vector<engine::SceneObject*>& path, LevelOutcome& outcome) {
  const std::vector<lex::GridPos> cells = LetterController::GetWordIndexes(word).front();
  const int before = Copies(LetterController::boardWords, word);
  hand_.Press(hand_.CentreOf(*path.front()));
  for (size_t i = 1; i < path.size(); ++i) hand_.SlideTo(hand_.CentreOf(*path[i]), kMovesPerTile);
  const std::string spelled = LetterController::GetWord();
  hand_.Lift();
  ++outcome.drags;
  if (Copies(LetterController::boardWords, word) < before) {
    wrongInARow_ = 0;
    if (LetterController::boardWords.empty()) lastWordAt_ = Now();
  } else {
    ++outcome.wrongAnswers;
    ++wrongInARow_;
    std::string answer = spelled == word ? "the board did not take it" : "the board read " + Quoted(spelled);
    outcome.notes.push_back("a drag along " + Quoted(word) + " (" + Cells(cells) + "): " + answer);
  }
  for (int i = 0; i < kFramesAfterAnswer; ++i) driver_.RunFrame();
}

// After a level that did not finish: its dialogs closed, and the back key to the map.
void LevelBot::LeaveBoard() {
  const double giveUpAt = Now() + kMapSeconds;
  double backAt = -1;
  while (lex::ScreenController::currScreen == Screens::BoardCanvas && Now() < giveUpAt && !driver_.QuitRequested()) {
    if (TapPastOpenDialog()) continue;
    if (backAt < 0 || Now() - backAt > kDialogCloseSeconds) {
      driver_.GameRuntime().Input().BackKey();
      backAt = Now();
    }
    driver_.RunFrame();
  }
}

bool LevelBot::SettleOnMap(std::string& problem) {
  const double giveUpAt = Now() + kMapSeconds;
  double clearSince = Now();
  while (Now() < giveUpAt && !driver_.QuitRequested()) {
    if (TapPastOpenDialog()) {
      clearSince = Now();
      continue;
    }
    Screens screen = lex::ScreenController::currScreen;
    if (screen == Screens::BoardCanvas || !ScreenShown(screen)) clearSince = Now();
    else if (Now() - clearSince >= kMapQuietSeconds) return true;
    driver_.RunFrame();
  }
  problem = driver_.QuitRequested() ? "the game quit"
                                    : "the game did not come back to the map after the level within " +
                                          std::to_string(int(kMapSeconds)) + " s";
  return false;
}

}  // namespace desktop::autoplay
