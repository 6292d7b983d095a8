/*
 * Turns typed characters into tile selections on the board. Update passes each frame's input to
 * TypeLetters, EraseLetter and Submit; a typed letter is added to typed_, PathFor looks for tiles
 * that spell the result, and Trace selects them through LetterController. typed_ holds one plain
 * letter for each selected tile, and a difference in their counts is how the code notices that the
 * selection came from elsewhere. Escape reaches Clear through the handler that Awake installs and
 * OnDestroy removes.
 */
#include "puzzle/keyboard_tracing.h"

#include <algorithm>
#include <map>

#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level.h"
#include "puzzle/utf8_letters.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

// A Hebrew final letter is the same letter as its usual form: a typed mem finds a final mem.
std::string PlainLetter(const std::string& letter) {
  static const std::map<std::string, std::string> finals = {
      {"\u05DA", "\u05DB"}, {"\u05DD", "\u05DE"}, {"\u05DF", "\u05E0"}, {"\u05E3", "\u05E4"}, {"\u05E5", "\u05E6"}};
  auto it = finals.find(letter);
  // Both the typed letters and the board's letters must pass through here, since the path search
  // compares them as strings.
  return it == finals.end() ? UpperCaseLetters(letter) : it->second;
}

// A missing tile reads as empty text, so BoardMatrix can cover the whole grid, holes included.
std::string LetterOf(engine::SceneObject* tile) {
  return tile ? TextUtils::GetText(tile->Find("letterData/letterText")) : "";
}

LevelType BoardKind() { return BoardUI::instance ? BoardUI::instance->currGameType : LevelType::Proverb; }

// The letters the tiles show, as the path search reads a grid: found words' cells are taken in
// the snake kinds (they cannot be traced again), every letter in its plain form.
LettersMatrix BoardMatrix() {
  const TileGrid& tiles = LetterController::boardLetters;
  LettersMatrix matrix(tiles.Columns(), tiles.Rows());
  for (int x = 0; x < tiles.Columns(); ++x)
    for (int y = 0; y < tiles.Rows(); ++y) matrix(x, y) = PlainLetter(LetterOf(tiles.At({x, y})));
  // Word search skips this step, so cells of found words keep their letters there and can be part
  // of another word.
  if (BoardKind() != LevelType::WordSearch)
    for (GridPos pos : LetterController::markedPositions)
      if (matrix.Contains(pos)) matrix(pos) = std::string(kUsedCell);
  return matrix;
}

// Each element is a whole letter, so `from` counts letters, not bytes.
std::string Joined(const std::vector<std::string>& letters, std::size_t from = 0) {
  std::string word;
  for (std::size_t i = from; i < letters.size(); ++i) word += letters[i];
  return word;
}

// Word search with a direction already taken: the one cell that carries the line on.
GridPos NextOnTheLine(const std::vector<GridPos>& keep) {
  // Needs at least two cells, which Extended checks first. From (2,3) and (3,4) the step is (1,1),
  // so the next cell is (4,5).
  const GridPos last = keep.back(), before = keep[keep.size() - 2];
  return GridPos{last.x + (last.x - before.x), last.y + (last.y - before.y)};
}

// Gives nothing when there is no selection to extend or no new letter to place, and PathFor then
// searches the whole board. The matrix is taken by value because the kept cells are blanked in it,
// while the caller still needs the full one.
std::optional<std::vector<GridPos>> Extended(const std::vector<std::string>& letters, const std::vector<GridPos>& keep,
                                             LettersMatrix matrix) {
  if (keep.empty() || keep.size() >= letters.size()) return std::nullopt;
  if (BoardKind() == LevelType::WordSearch && keep.size() >= 2) {
    const GridPos next = NextOnTheLine(keep);
    // One cell can take just one new letter, so the word must be exactly one longer than the kept
    // line. The cell may also fall off the grid, hence Contains before the read.
    if (keep.size() + 1 != letters.size() || !matrix.Contains(next) || matrix(next) != letters.back())
      return std::nullopt;
    std::vector<GridPos> path = keep;
    path.push_back(next);
    return path;
  }
  // The rest of the word from the last kept tile, the tiles before it out of reach.
  for (std::size_t i = 0; i + 1 < keep.size(); ++i) matrix(keep[i]) = std::string(kUsedCell);
  // The search starts on the last kept tile, so its letter has to be part of the text: with two
  // tiles kept and three letters typed, the text is letters two and three.
  std::optional<std::vector<GridPos>> rest =
      FindWordPath(BoardKind(), Joined(letters, keep.size() - 1), matrix, keep.back());
  if (!rest) return std::nullopt;
  // The last kept tile is left out here because the found part begins with it; keeping it would
  // put that cell in the path twice.
  std::vector<GridPos> path(keep.begin(), keep.end() - 1);
  path.insert(path.end(), rest->begin(), rest->end());
  return path;
}

}  // namespace

void KeyboardTracing::Awake() {
  // typed_ is static and outlives the component, so letters from an earlier board could still be
  // in it.
  typed_.clear();
  // Escape clears a typed selection before it takes the player off the board.
  ScreenController::boardTakesBackKey = [] { return Clear(); };
}

void KeyboardTracing::OnDestroy() { ScreenController::boardTakesBackKey = nullptr; }

// Letters are handled before Backspace and Return, so a word and its Enter arriving in the same
// frame are checked together.
void KeyboardTracing::Update() {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  if (!runtime) return;
  const engine::InputRouter& input = runtime->Input();
  if (!input.TypedText().empty()) TypeLetters(input.TypedText());
  if (input.KeyWentDown(engine::Key::Backspace)) EraseLetter();
  if (input.KeyWentDown(engine::Key::Return)) Submit();
}

// Also refuses while a pointer is tracing, so the two inputs do not change one selection at once.
bool KeyboardTracing::Accepting() {
  const bool dialogOpen = DialogController::instance && DialogController::instance->IsDialogActive();
  return LetterController::instance && BoardUI::instance && LetterController::isGameEnabled &&
         !LetterController::isSelectingLetters && !dialogOpen;
}

bool KeyboardTracing::SelectionIsTyped() {
  return typed_.size() == LetterController::selectedPositions.size();
}

bool KeyboardTracing::TypeLetters(const std::string& text) {
  if (!Accepting()) return false;
  if (!SelectionIsTyped()) typed_.clear();
  bool tookAny = false;
  // TypeLetter stands to the left of the || so that it runs for every letter even after one was
  // taken. A refused letter is dropped and the ones after it are still tried.
  for (const std::string& letter : SplitLetters(text))
    if (letter != " ") tookAny = TypeLetter(letter) || tookAny;
  return tookAny;
}

// Works on a copy of typed_, so a letter that no path takes leaves both the typed letters and the
// selection untouched.
bool KeyboardTracing::TypeLetter(const std::string& letter) {
  std::vector<std::string> letters = typed_;
  letters.push_back(PlainLetter(letter));
  const std::vector<GridPos>& selected = LetterController::selectedPositions;
  std::optional<std::vector<GridPos>> path = PathFor(letters, selected);
  if (!path) return false;
  // With tiles A and B selected, a path A, B, C extends them and just C is traced. A path through
  // other tiles has to be traced from its start. The size test comes first because std::equal
  // would otherwise read past a shorter path.
  const bool extends = path->size() > selected.size() && std::equal(selected.begin(), selected.end(), path->begin());
  if (!extends) Clear();
  Trace(*path, extends ? selected.size() : 0);
  // Stored last, because Clear above may have emptied typed_.
  typed_ = std::move(letters);
  return true;
}

std::optional<std::vector<GridPos>> KeyboardTracing::PathFor(const std::vector<std::string>& letters,
                                                             const std::vector<GridPos>& keep) {
  LettersMatrix matrix = BoardMatrix();
  // Extending the present tiles is tried first, so the selection jumps elsewhere only when they
  // cannot take the new letter.
  if (std::optional<std::vector<GridPos>> extended = Extended(letters, keep, matrix)) return extended;
  PathSearchBudget budget;
  std::vector<std::vector<GridPos>> paths = FindWordPaths(BoardKind(), Joined(letters), matrix, false, budget);
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

// Selects the cells from index `from` on; the first flag is true just for the start of a path.
// isSelectingLetters must be false again at the end, or Accepting would refuse the next key.
void KeyboardTracing::Trace(const std::vector<GridPos>& path, std::size_t from) {
  LetterController& letters = *LetterController::instance;
  for (std::size_t i = from; i < path.size(); ++i) {
    engine::SceneObject* tile = LetterController::boardLetters.At(path[i]);
    letters.SelectingLetters(i == 0, LetterOf(tile), path[i], tile);
  }
  // No finger is down: the pointer passing over tiles must not join them.
  LetterController::isSelectingLetters = false;
}

bool KeyboardTracing::EraseLetter() {
  if (!Accepting() || !SelectionIsTyped() || typed_.empty()) return false;
  const std::vector<GridPos>& selected = LetterController::selectedPositions;
  // A single tile has no tile before it to step back onto, so the selection is cleared instead.
  if (selected.size() == 1) {
    Clear();
    return true;
  }
  // Stepping back onto the tile before the last takes the last away, as sliding back does.
  Trace({selected.begin(), selected.end() - 1}, selected.size() - 2);
  // Keeps one typed letter per selected tile; otherwise SelectionIsTyped would fail at the next
  // key.
  typed_.pop_back();
  return true;
}

// A non-empty typed_ of the same size as the selection guarantees that the selection has a last
// tile to release on.
bool KeyboardTracing::Submit() {
  if (!Accepting() || !SelectionIsTyped() || typed_.empty()) return false;
  typed_.clear();
  LetterController::instance->LettersMouseUp(LetterController::selectedPositions.back());
  return true;
}

// Returning false tells the Escape handler that there was no typed selection to clear. Tiles are
// removed from the last to the first, and the loop relies on RemoveLetter shortening
// selectedPositions each time.
bool KeyboardTracing::Clear() {
  if (!LetterController::instance || !SelectionIsTyped() || typed_.empty()) return false;
  typed_.clear();
  while (!LetterController::selectedPositions.empty())
    LetterController::instance->RemoveLetter(static_cast<int>(LetterController::selectedPositions.size()) - 1);
  LetterController::ResetLetters();
  if (DialogController::instance) DialogController::instance->ResetPopupLetter();
  return true;
}

}  // namespace lex
