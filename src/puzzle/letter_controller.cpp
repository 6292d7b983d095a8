/*
 * Runs a trace from the first press to its outcome. SelectingLetters asks whether a tile may join
 * and adds or drops letters; LettersMouseUp leads to CheckIfCorrect, which either hands the word
 * to CorrectAns or shows why it failed, and then empties the selection. selectedLetters,
 * selectedPositions and letterObjects are parallel lists: entry i of each describes the same tile,
 * so they must grow and shrink together. Word search draws one stretched line over the tiles,
 * while the other kinds colour the tiles themselves.
 */
#include "puzzle/letter_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/sound_player.h"
#include "puzzle/answer_feedback.h"
#include "puzzle/answer_rules.h"
#include "puzzle/board_pending.h"
#include "puzzle/board_ui.h"
#include "puzzle/clue_controller.h"
#include "puzzle/letter.h"
#include "puzzle/level_db.h"
#include "puzzle/player_progress.h"
#include "puzzle/tutorial_controller.h"
#include "puzzle/word_search_lines.h"
#include "platform/system_services.h"
#include "player/player_api.h"
#include "player/settings_prefs.h"
#include "ui/comfort.h"
#include "ui/dialog_controller.h"
#include "ui/feedback_palette.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"

namespace lex {

namespace pending = board_pending;

// The entries must all differ. ChooseColor redraws until it meets a colour not yet in usedColors
// and clears that list only when it is as long as this one, so a repeated entry would leave it
// looping with nothing left to find.
const std::vector<std::string> LetterController::colors = {"#D1E9FF", "#F5D0FF", "#DDFFD0", "#FFD0D3",
                                                           "#D0FFF9", "#D3D0FF", "#D1D8FF", "#FFD8D1",
                                                           "#FFFDD1", "#EDFFD1", "#D1FFE3"};

namespace {

constexpr const char* kSelectionMark = "selection_mark";
constexpr float kSelectionMarkInset = 4;

// A chosen tile's rim and corner dot, so the choice does not rest on colour alone.
void ShowSelectionMark(engine::SceneObject* tileData, bool shown) {
  engine::SceneObject* mark = tileData->Find(kSelectionMark);
  engine::Runtime* runtime = tileData->OwnerRuntime();
  // The mark is created the first time it has to be shown and only switched on and off afterwards.
  // Hiding a mark that was never made creates nothing.
  if (!mark && (!shown || !runtime)) return;
  if (!mark) {
    mark = runtime->CreateObject(kSelectionMark, tileData, true);
    auto* image = mark->AddComponent<engine::Image>();
    image->sprite = runtime->Assets().GetSprite("UI/Board/selected_mark");
    image->type = engine::Image::Type::Sliced;
    // The mark is laid over the tile, so it must not catch the touches meant for the touch area.
    image->raycastTarget = false;
    image->color = FeedbackPalette::Of(Feedback::Selected, true);
    mark->Layout().anchorMin = {0, 0};
    mark->Layout().anchorMax = {1, 1};
    mark->Layout().SetOffsets({kSelectionMarkInset, kSelectionMarkInset}, {-kSelectionMarkInset, -kSelectionMarkInset});
  }
  mark->SetActive(shown);
}

bool Contains(const std::vector<GridPos>& cells, GridPos pos) {
  return std::find(cells.begin(), cells.end(), pos) != cells.end();
}

bool Contains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

int Sign(int value) { return (value > 0) - (value < 0); }

BoardUI* Board() { return BoardUI::instance.get(); }

DialogController* Dialogs() { return DialogController::instance.get(); }

// With colour-blind-safe feedback the "almost" dialog's title carries the outcome's mark, as the
// floating messages of right and wrong words carry theirs.
std::string AlmostTitle() {
  const std::string title = TextUtils::GetLocalText("ALMOST");
  if (!Comfort::Current().colourBlindSafe) return title;
  return std::string(FeedbackPalette::Mark(Feedback::Almost)) + " " + title;
}

bool IsWordSearch() { return Board() && Board()->IsWordSearchGame(); }

engine::Text* TextOf(engine::SceneObject* tile) {
  engine::SceneObject* text = tile ? tile->Find("letterData/letterText") : nullptr;
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// --- the tile grid

void TileGrid::Reset(int newColumns, int newRows) {
  columns = std::max(newColumns, 0);
  rows = std::max(newRows, 0);
  // Tiles lie row by row: with 5 columns, {2, 3} is at 3 * 5 + 2 = 17. Negative sizes were raised
  // to zero above, which gives an empty grid where Contains refuses every position.
  tiles.assign(static_cast<size_t>(columns) * rows, nullptr);
}

// Gives nullptr both for a position off the grid and for a cell without a tile, so callers need
// only one test.
engine::SceneObject* TileGrid::At(GridPos pos) const {
  return Contains(pos) ? tiles[static_cast<size_t>(pos.y) * columns + pos.x].get() : nullptr;
}

void TileGrid::Set(GridPos pos, engine::SceneObject* tile) {
  if (Contains(pos)) tiles[static_cast<size_t>(pos.y) * columns + pos.x] = tile;
}

std::vector<engine::SceneObject*> TileGrid::All() const {
  std::vector<engine::SceneObject*> all;
  for (const auto& tile : tiles)
    if (tile) all.push_back(tile.get());
  return all;
}

// --- lifecycle

void LetterController::Awake() {
  // The state below is static and shared, so an instance that fails to register must leave it as
  // it is.
  if (!RegisterInstance(this)) return;
  isSelectingLetters = false;
  boardLetters.Reset(0, 0);
  boardWords.clear();
  usedColors.clear();
  correctAnsInRow = 0;
  isGameEnabled = true;
  markedPositions.clear();
  ResetLetters();
}

// Both references stay null when the board has no such objects, and the line methods then return
// without drawing.
void LetterController::Start() {
  engine::SceneObject* board = Board() ? Board()->GetBoardItem(BoardUI::BoardItems::BoardContainer) : nullptr;
  wordsearchLetterContainer = board ? board->Find("wordsearch_letter_cover") : nullptr;
  wordsearchLines = wordsearchLetterContainer ? wordsearchLetterContainer->Find("wordsearch_lines") : nullptr;
}

// --- tracing

void LetterController::SelectingLetters(bool isClick, const std::string& letter, GridPos pos,
                                        engine::SceneObject* letterObj) {
  // In word search IsValidMove is more than a test: once two letters are chosen it lays the trace
  // again up to pos. The search below then finds pos already selected and returns.
  if (!isGameEnabled || !IsValidMove(pos)) return;
  if (isClick) {
    isSelectingLetters = true;
    ResetLetters();
  }
  auto selected = std::find(selectedPositions.begin(), selectedPositions.end(), pos);
  if (selected != selectedPositions.end()) {
    int count = static_cast<int>(selectedPositions.size());
    // Sliding back one tile undoes the last letter. With A, B, C chosen, entering B finds index 1
    // = 3 - 2 and removes index 2, which is C. Entering any other chosen tile changes nothing, so
    // a tile is never used twice in a trace.
    if (count >= 2 && selected - selectedPositions.begin() == count - 2) RemoveLetter(count - 1);
    return;
  }
  AddLetter(isClick, letter, pos, letterObj);
}

// The release position is not used: the word is judged from the tiles selected so far, wherever
// the pointer is lifted.
void LetterController::LettersMouseUp(GridPos) {
  if (Dialogs()) Dialogs()->ResetPopupLetter();
  CheckIfCorrect();
}

bool LetterController::IsValidMove(GridPos currPos) {
  return IsWordSearch() ? CheckAllMovesWordSearch(currPos) : IsVaildRelatedWordsMove(currPos);
}

// Cells of words already found are closed. A trace may start on any other cell and then moves to
// one of the eight neighbours: from {2, 3}, {3, 4} passes and {4, 3} does not. The last cell
// itself passes too, and SelectingLetters sorts it out.
bool LetterController::IsVaildRelatedWordsMove(GridPos currPos) const {
  if (Contains(markedPositions, currPos)) return false;
  if (selectedPositions.empty()) return true;
  GridPos last = selectedPositions.back();
  return std::abs(currPos.x - last.x) <= 1 && std::abs(currPos.y - last.y) <= 1;
}

// Keeps the first letter and rebuilds the rest as a straight run to currPos, so the trace can
// swing round its start and tiles skipped by a fast slide are filled in. With fewer than two
// letters there is no run to rebuild, and the caller adds the letter.
bool LetterController::CheckAllMovesWordSearch(GridPos currPos) {
  if (selectedPositions.size() <= 1) return true;
  const GridPos first = selectedPositions.front();
  // A refused move returns before anything is removed, so the trace stays as it was. The removal
  // loop that follows ends only because each RemoveLetter(1) shortens selectedPositions, which
  // needs the three parallel lists to be equally long.
  if (!WordSearchLines::IsValidMoveWordSearch(first, currPos)) return false;
  while (selectedPositions.size() > 1) RemoveLetter(1);
  const int dx = currPos.x - first.x, dy = currPos.y - first.y;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  const bool diagonal = std::abs(dx) == std::abs(dy);
  // From {1, 1} to {4, 4} both differences are 3, so the steps add {2, 2}, {3, 3} and {4, 4}. To
  // {1, 4} dx is 0 and only y moves. AddLetter ignores a cell that has no tile.
  for (int k = 1; k <= steps; ++k) {
    GridPos pos = first;
    if (diagonal) pos = {first.x + Sign(dx) * k, first.y + Sign(dy) * k};
    else if (dx == 0) pos.y += Sign(dy) * k;
    else pos.x += Sign(dx) * k;
    engine::SceneObject* tile = boardLetters.At(pos);
    engine::Text* text = TextOf(tile);
    AddLetter(false, text ? text->text : "", pos, tile);
  }
  return true;
}

// --- answers

void LetterController::CheckIfCorrect(const std::string& givenWord, bool didUseClues) {
  // Cleared first, so tiles entered from now on no longer join. The selection itself has to last
  // until the ResetLetters at the end, because the answer check, the feedback and CorrectAns all
  // read it.
  isSelectingLetters = false;
  usedClues = didUseClues;
  // A caller may pass a word of its own; an empty one means the word traced on the board.
  const std::string word = givenWord.empty() ? GetWord() : givenWord;
  const std::string answer = IsWordExists(word);
  if (answer == "true") {
    CorrectAns(word);
  } else {
    correctAnsInRow = AnswerRules::StreakAfter(answer, correctAnsInRow, false);
    // Each outcome shows its own way: "almost" has its dialog, a word found before points at its
    // slot, only a plainly wrong word gets the red "X".
    const bool alreadyFound = answer == "false" && IsFoundAnswer(word);
    if (answer == "false" && !alreadyFound && UIAnimationUtility::instance)
      UIAnimationUtility::instance->PopupFeedback(Feedback::Wrong, TextUtils::CorrectHebrewEnding(word));
    platform::Sound::Get().Play("WrongWord");
    Vibrate("failure");
    AnswerFeedback::Show(answer == "almost" ? AnswerFeedback::Outcome::Almost
                         : alreadyFound     ? AnswerFeedback::Outcome::AlreadyFound
                                            : AnswerFeedback::Outcome::Wrong,
                         letterObjects);
    if (alreadyFound && Board()) Board()->NudgeFoundWord(word);
    if (ClueController::instance) ClueController::instance->RestoreClues();
  }
  ResetLetters();
}

// boardWords holds the words still to be found, so a word of the level that is missing there has
// been found. With level words "cat" and "dog" and only "dog" left, "cat" counts as found. Without
// a board or a level nothing does.
bool LetterController::IsFoundAnswer(const std::string& word) {
  BoardUI* board = Board();
  if (!board || !board->currLevel) return false;
  const auto& words = board->currLevel->words;
  return std::find(words.begin(), words.end(), word) != words.end() &&
         std::find(boardWords.begin(), boardWords.end(), word) == boardWords.end();
}

// Asking has a visible effect: an "almost" answer opens its dialog from here, so this should be
// called once per attempt. Without a board the answer is "false".
std::string LetterController::IsWordExists(const std::string& word) {
  BoardUI* board = Board();
  if (!board) return "false";
  const std::string answer = AnswerRules::CheckAnswer(word, selectedPositions, board->wordsIndexes, boardWords);
  if (answer == "almost" && Dialogs())
    Dialogs()->GeneralDialog(AlmostTitle(), TextUtils::GetLocalText("ALMOST_FIND"), true);
  return answer;
}

std::vector<std::vector<GridPos>> LetterController::GetWordIndexes(const std::string& word) {
  std::vector<std::vector<GridPos>> paths;
  if (!Board()) return paths;
  for (const WordIndexes& placement : Board()->wordsIndexes)
    if (placement.word == word) paths.push_back(placement.path);
  return paths;
}

void LetterController::RemoveIndexesWord(const std::string& word, const std::vector<GridPos>& userInds) {
  if (Board()) AnswerRules::RemovePlacement(word, userInds, Board()->wordsIndexes);
}

// Must run while the trace is still selected. In word search the line is kept as a copy; in the
// other kinds the cells go into markedPositions, which closes them to later traces.
void LetterController::CorrectAns(const std::string& word) {
  BoardUI* board = Board();
  if (ClueController::instance) ClueController::instance->ClearClues();
  if (board && VFXUI::instance)
    UIAnimationUtility::AddUIPrefabAnim(board->GetBoardItem(BoardUI::BoardItems::BoardContainer), VFXUI::instance->CoinPoofPrefab);
  if (IsWordSearch()) {
    engine::Runtime* runtime = engine::Runtime::Current();
    if (runtime && wordsearchLines && wordsearchLetterContainer) {
      // The copy is made now because ResetLetters destroys the segments of the live line straight
      // after. Its name is what RemoveAllLines looks for when the next level starts.
      engine::SceneObject* kept = runtime->Instantiate(*wordsearchLines, wordsearchLetterContainer.get());
      kept->SetName("line_duplicate");
    }
    if (board) board->RevealWordsearchImage(word);
  } else {
    for (GridPos pos : selectedPositions) markedPositions.push_back(pos);
    for (GridPos pos : selectedPositions) SetClueMark(boardLetters.At(pos), false);  // found now, not just revealed
    if (board) board->RevealFillWord(word);
  }
  Vibrate("success");
  if (UIAnimationUtility::instance) UIAnimationUtility::instance->PopupFeedback(Feedback::Right, TextUtils::CorrectHebrewEnding(word));

  // The last word takes its own branch: no coins are added here, and the board gets the streak
  // through LevelFinished instead. The streak is updated before that call so that it includes this
  // answer.
  if (IsLevelFinished()) {
    correctAnsInRow = AnswerRules::StreakAfter("true", correctAnsInRow, true);
    if (board) board->LevelFinished(correctAnsInRow);
  } else {
    if (TutorialController::instance) TutorialController::instance->MoveToNextWord(true);
    platform::Sound::Get().Play("CorrectWord");
    // Asking also records the word, so a word is paid once per level.
    const bool pays = !LevelDB::IsWordExists(RecordCurrentLevel(), word);
    // The streak is updated before the reward is worked out, so GetCoinsReward already counts this
    // word.
    correctAnsInRow = AnswerRules::StreakAfter("true", correctAnsInRow, pays);
    if (pays) {
      if (board) PlayerAPI::AddCoins(board->GetCoinsReward(false, correctAnsInRow), true, false);
    }
  }
  // A streak of 1 shows nothing; the multiplier appears from 2 on.
  if (correctAnsInRow > 1 && UIAnimationUtility::instance)
    UIAnimationUtility::instance->StartCoroutine(UIAnimationUtility::instance->ShowMultiplierAnimIE(correctAnsInRow));
}

// --- the selection

void LetterController::AddLetter(bool isFirst, const std::string& letter, GridPos pos, engine::SceneObject* letterObj) {
  // A null tile or one already chosen is dropped before any list changes, which keeps the lists
  // parallel and free of duplicates.
  if (!letterObj) return;
  for (const auto& tile : letterObjects)
    if (tile.get() == letterObj) return;
  Vibrate("selection");
  // The lists are filled before anything is drawn: the popup reads the word from them,
  // SetLetterColor looks the tile up there to decide on its mark, and SetLetterLine starts from
  // the first entry.
  selectedLetters.push_back(letter);
  selectedPositions.push_back(pos);
  letterObjects.emplace_back(letterObj);
  platform::Sound::Get().Play("Select");
  if (Dialogs()) Dialogs()->PopupLetterDialog("", GetWord(), false, 0.5f, true);

  // One trace keeps one colour: the first letter draws a new one and the rest reuse lastColor. An
  // empty usedColors, as after NewLevelReset, also forces a draw.
  std::string color = isFirst || usedColors.empty() ? ChooseColor() : lastColor;
  if (IsWordSearch()) {
    SetLetterLine(letterObj);
    SetLineColor(wordsearchLines.get(), ColorOf(color));
  } else {
    SetLetterColor(letterObj, color);
  }
}

// An index out of range is ignored. The tile is taken out of the lists before it is painted white,
// because SetLetterColor would otherwise still count it as chosen and keep its mark.
void LetterController::RemoveLetter(int index) {
  if (index < 0 || index >= static_cast<int>(letterObjects.size())) return;
  engine::SceneObject* tile = letterObjects[index].get();
  selectedLetters.erase(selectedLetters.begin() + index);
  selectedPositions.erase(selectedPositions.begin() + index);
  letterObjects.erase(letterObjects.begin() + index);
  SetLetterColor(tile, engine::Color::White());
  // The whole trace shares one segment, so removing any letter destroys it. With the list empty,
  // AddToLine creates a new segment at the right length when the next letter is added.
  if (IsWordSearch() && !wordsearchLinesList.empty()) {
    if (engine::SceneObject* segment = wordsearchLinesList.front().get()) {
      segment->SetActive(false);
      engine::Destroy(segment);
    }
    wordsearchLinesList.erase(wordsearchLinesList.begin());
  }
}

// Marks are hidden while letterObjects still names the tiles, then the lists are emptied. Tile
// colours are not touched here; ResetAllLetterColors does that.
void LetterController::ResetLetters() {
  for (const auto& tile : letterObjects)
    if (engine::SceneObject* data = tile ? tile->Find("letterData") : nullptr) ShowSelectionMark(data, false);
  selectedLetters.clear();
  selectedPositions.clear();
  letterObjects.clear();
  wordsearchLinesList.clear();
  if (!wordsearchLetterContainer || wordsearchLetterContainer->ChildCount() == 0) return;
  // Only the container's first child is emptied, so line copies kept beside it for found words
  // stay.
  for (engine::SceneObject* segment : wordsearchLetterContainer->Child(0)->Children()) {
    segment->SetActive(false);
    engine::Destroy(segment);
  }
}

std::string LetterController::GetWord() {
  std::string word;
  for (const std::string& letter : selectedLetters) word += letter;
  return word;
}

// --- its look

std::string LetterController::ChooseColor() {
  // The generator is seeded once and kept between calls. No colour repeats until all 11 have been
  // used; the list is then cleared, so the twelfth draw may give any of them, and the loop below
  // can end.
  static std::mt19937 random{std::random_device{}()};
  if (usedColors.size() >= colors.size()) usedColors.clear();
  std::uniform_int_distribution<size_t> pick(0, colors.size() - 1);
  std::string color;
  do color = colors[pick(random)];
  while (Contains(usedColors, color));
  usedColors.push_back(color);
  lastColor = color;
  return color;
}

engine::Color LetterController::ColorOf(const std::string& colorText) {
  engine::Color color = engine::Color::White();
  engine::ParseHtmlColor(colorText, color);
  return color;
}

// Paints the tile fully opaque whatever alpha is passed. The selection mark depends on
// letterObjects and not on the colour, so callers change the selection first and paint after.
void LetterController::SetLetterColor(engine::SceneObject* letterObj, engine::Color color) {
  engine::SceneObject* data = letterObj ? letterObj->Find("letterData") : nullptr;
  if (!data) return;
  if (auto* image = data->GetComponent<engine::Image>()) image->color = color.WithAlpha(1);
  if (IsWordSearch()) return;  // the trace line shows the choice by its shape
  const bool chosen = std::any_of(letterObjects.begin(), letterObjects.end(),
                                  [letterObj](const engine::Ref<engine::SceneObject>& t) { return t.get() == letterObj; });
  ShowSelectionMark(data, chosen && Comfort::Current().colourBlindSafe);
  engine::Text* text = TextOf(letterObj);
  if (!text) return;
  // White stands for a tile with no colour of its own, whose text goes back to the normal or
  // gold-level colour. Any other colour gives text at 60% of its brightness: a red of 209 becomes
  // about 125, which keeps the letter readable on its pale tile.
  if (color.WithAlpha(1) == engine::Color::White()) {
    bool gold = Board() && Board()->currLevel && Board()->currLevel->isGoldLevel;
    text->color = ColorOf(gold ? "#936A00" : TextUtils::MAIN_TXT_COLOR);
  } else {
    text->color = engine::Color{color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1};
  }
}

void LetterController::SetLetterColor(engine::SceneObject* letterObj, const std::string& colorText) {
  SetLetterColor(letterObj, ColorOf(colorText));
}

void LetterController::SetLineColor(engine::SceneObject* linesContainer, engine::Color color) {
  if (!linesContainer) return;
  for (engine::SceneObject* segment : linesContainer->Children())
    if (auto* image = segment->GetComponent<engine::Image>()) image->color = color.WithAlpha(1);
}

void LetterController::SetLetterLine(engine::SceneObject* letterObj) {
  if (!wordsearchLines || !wordsearchLetterContainer || letterObjects.empty()) return;
  // The turn left by the previous drawing is undone first, since AddToLine sets an angle only for
  // a distant end. Copying the letters container's layout lets the tiles' local positions serve
  // for the line as well.
  wordsearchLines->SetLocalRotation(0);
  if (Board())
    if (engine::SceneObject* letters = Board()->GetBoardItem(BoardUI::BoardItems::LettersContainer))
      wordsearchLetterContainer->Layout() = letters->Layout();
  AddToLine(letterObjects.front().get(), letterObj);
}

// The lines object is moved to the first letter and turned towards the last, so the segment inside
// only has to stretch. With tiles 100 wide and an end 300 away, thickness is 80 and length 380,
// starting 40 before the first centre. With start and end the same tile, length equals thickness
// and gives the dot.
void LetterController::AddToLine(engine::SceneObject* start, engine::SceneObject* end) {
  if (!start || !end || !wordsearchLines) return;
  engine::Vec3 from = start->LocalPosition(), to = end->LocalPosition();
  float dx = to.x - from.x, dy = to.y - from.y;
  float distance = std::sqrt(dx * dx + dy * dy);
  float tileWidth = start->RectSize().x;
  if (distance > tileWidth) wordsearchLines->SetLocalRotation(std::atan2(dy, dx) * 57.29578f);
  // The line runs from the first letter's centre to the last one's, with round ends that wrap
  // both letters; a single letter shows as a dot.
  float thickness = tileWidth * 0.8f;
  float length = (distance < 1 ? 0 : distance) + thickness;
  // An existing segment is reused and resized as the trace grows. The pivot on its left edge, set
  // at creation, makes it grow away from the first letter only.
  engine::SceneObject* segment = wordsearchLinesList.empty() ? nullptr : wordsearchLinesList.back().get();
  if (!segment) {
    segment = engine::Instantiate(wordSearchLinePrefab, wordsearchLines.get());
    if (!segment) return;
    segment->Layout().pivot = {0, 0.5f};
    wordsearchLines->SetLocalPosition({from.x, from.y, 0});
    wordsearchLinesList.emplace_back(segment);
  }
  segment->Layout().anchoredPosition = {-thickness / 2, 0};
  segment->SetSize({length, thickness});
}

// Turns a cell into one that cannot be played: with its touch area off, it no longer starts or
// extends a trace. The grey colour alone shows this when the tile's Letter has no letter_hole
// sprite.
void LetterController::SetDisabledLetter(GridPos pos) {
  engine::SceneObject* tile = boardLetters.At(pos);
  if (!tile) return;
  if (engine::SceneObject* area = tile->Find("letterData/interactableArea")) area->SetActive(false);
  if (engine::Text* text = TextOf(tile)) text->text.clear();
  SetLetterColor(tile, "#CACACA");
  Letter* letter = Letter::OfTile(tile);
  engine::SceneObject* face = tile->Find("letterData");
  if (letter && letter->letter_hole && face && face->GetComponent<engine::Image>())
    face->GetComponent<engine::Image>()->sprite = letter->letter_hole;
}

// --- between levels

void LetterController::NewLevelReset() {
  // The selection is emptied before the tiles are repainted, so none of them still counts as
  // chosen and gets its mark back. boardWords and boardLetters are not touched here.
  correctAnsInRow = 0;
  usedColors.clear();
  markedPositions.clear();
  ResetLetters();
  RemoveAllLines();
  ResetAllLetterColors();
}

void LetterController::ResetAllLetterColors() {
  for (engine::SceneObject* tile : boardLetters.All()) {
    SetLetterColor(tile, engine::Color::White());
    SetClueMark(tile, false);
  }
}

void LetterController::SetClueMark(engine::SceneObject* letterObj, bool shown) {
  if (engine::SceneObject* mark = letterObj ? letterObj->Find("letterData/clue_mark") : nullptr) mark->SetActive(shown);
}

void LetterController::RemoveAllLines() {
  if (!wordsearchLetterContainer) return;
  for (engine::SceneObject* child : wordsearchLetterContainer->Children()) {
    // Only the copies named by CorrectAns are removed; the live lines object stays for the next
    // level.
    if (child->Name() != "line_duplicate") continue;
    child->SetActive(false);
    engine::Destroy(child);
  }
}

void LetterController::Vibrate(const char* pattern) {
  (void)pattern;  // the desktop's haptics have one pattern
  // Vibration is on unless the settings are present and cancel it.
  if (!(CommonData::settingsPrefs && CommonData::settingsPrefs->IsCancelVibrate())) platform::Vibration::Get().Vibrate();
}

}  // namespace lex
