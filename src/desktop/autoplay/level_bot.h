// The autoplay bot at the board. It opens a level as a player reaches it (the record on that
// level), gets past what opens over the board by tapping the buttons a player taps (start and
// explanation dialogs, the tutorial's, adverts, the level's end), takes one clue on a level with a
// clock, and traces every answer with the hand: down on the first tile of the answer's placement
// on the board, over each tile of it, up on the last, where the scene lays the tiles out. A level
// is finished when its last word is in and the game has gone back to the map.
#pragma once

#include <string>
#include <vector>

#include "desktop/autoplay/autoplay_levels.h"
#include "desktop/autoplay/hand.h"
#include "engine/ref.h"
#include "puzzle/board_ui.h"

namespace desktop::autoplay {

struct LevelOutcome {
  bool finished = false;
  double seconds = 0;  // game time from the level's layout to its last word
  int drags = 0;
  int wrongAnswers = 0;
  int clues = 0;
  // What went wrong, one line each; the last one tells why an unfinished level stopped.
  std::vector<std::string> notes;
};

class LevelBot {
 public:
  explicit LevelBot(FrameDriver& driver);

  LevelOutcome Play(const LevelToPlay& entry);
  // Taps past what opens over the map after a level until the map has stayed clear for a moment;
  // false, with `problem`, when that does not happen.
  bool SettleOnMap(std::string& problem);

 private:
  void PutRecordOn(const LevelToPlay& entry);
  bool Open(const LevelToPlay& entry, LevelOutcome& outcome);
  bool AllWordsPlaced(const LevelToPlay& entry, LevelOutcome& outcome);
  void PlayToEnd(const LevelToPlay& entry, LevelOutcome& outcome);
  // One step of play: a tap past a dialog, a clue, a drag, or a frame of waiting. False when
  // the level cannot go on (the last note says why).
  bool Step(const LevelToPlay& entry, LevelOutcome& outcome);
  bool ClockRanOut();
  bool TapPastOpenDialog();
  // Runs a frame: true when the object stayed where it was and as large.
  bool HoldsStill(const engine::Ref<engine::SceneObject>& object);
  bool TakeClue(LevelOutcome& outcome);
  // The touch areas of the first placement of the first unfound word, in path order.
  std::vector<engine::SceneObject*> PathOf(const std::string& word) const;
  // The first tile of the path that a touch would not reach, or nullptr when all are clear.
  engine::SceneObject* CoveredTile(const std::vector<engine::SceneObject*>& path) const;
  void Drag(const std::string& word, const std::vector<engine::SceneObject*>& path, LevelOutcome& outcome);
  void LeaveBoard();
  double Now() const;

  FrameDriver& driver_;
  Hand hand_;
  engine::Ref<lex::BoardUI> board_;
  double startedAt_ = 0;
  double lastWordAt_ = -1;
  bool clockSeen_ = false;
  bool clueTried_ = false;
  double coveredSince_ = -1;
  double clueCoveredSince_ = -1;
  int wrongInARow_ = 0;
};

}  // namespace desktop::autoplay
