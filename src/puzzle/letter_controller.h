#pragma once
// LetterController: tracing answers over the letter tiles. Decides which tiles may join the
// selection (neighbours for the snake kinds, straight lines in word search), colours the
// selection or draws the word-search line over it, and on release checks the word against the
// board's word placements: a right answer reveals the word, pays coins and counts towards a
// streak; the right word over the wrong tiles is "almost"; anything else is wrong. The state is
// shared by the whole board and lives for one board.
#include <string>
#include <vector>

#include "ui/game_behaviour.h"
#include "engine/math.h"
#include "engine/template.h"
#include "puzzle/grid_pos.h"

namespace lex {

// The board's tiles by grid position, column x and row y.
class TileGrid {
 public:
  void Reset(int columns, int rows);
  int Columns() const { return columns; }
  int Rows() const { return rows; }
  bool Contains(GridPos pos) const { return pos.x >= 0 && pos.x < columns && pos.y >= 0 && pos.y < rows; }
  engine::SceneObject* At(GridPos pos) const;
  void Set(GridPos pos, engine::SceneObject* tile);
  std::vector<engine::SceneObject*> All() const;

 private:
  int columns = 0;
  int rows = 0;
  std::vector<engine::Ref<engine::SceneObject>> tiles;
};

class LetterController : public engine::ComponentOf<LetterController, GameBehaviour>,
                         public SingleInstance<LetterController> {
 public:
  std::string KindName() const override { return "LetterController"; }

  engine::Template wordSearchLinePrefab;
  static inline bool isSelectingLetters = false;
  static inline TileGrid boardLetters;
  static inline std::vector<std::string> boardWords;
  static inline std::vector<std::string> selectedLetters;
  static inline std::vector<GridPos> selectedPositions;
  static inline std::vector<engine::Ref<engine::SceneObject>> letterObjects;
  static const std::vector<std::string> colors;
  static inline std::vector<std::string> usedColors;
  static inline std::vector<GridPos> markedPositions;
  static inline engine::Ref<engine::SceneObject> wordsearchLetterContainer;
  static inline engine::Ref<engine::SceneObject> wordsearchLines;
  static inline std::vector<engine::Ref<engine::SceneObject>> wordsearchLinesList;
  static inline int correctAnsInRow = 0;
  static inline bool isGameEnabled = true;
  bool usedClues = false;

  void Awake() override;
  void Start() override;

  // --- tracing
  void SelectingLetters(bool isClick, const std::string& letter, GridPos lastSelectedPosition,
                        engine::SceneObject* letterObj);
  void LettersMouseUp(GridPos upPosition);
  bool IsValidMove(GridPos currPos);
  bool IsVaildRelatedWordsMove(GridPos currPos) const;
  bool CheckAllMovesWordSearch(GridPos currPos);

  // --- answers
  void CheckIfCorrect(const std::string& givenWord = "", bool didUseClues = false);
  // "true", "almost" or "false".
  std::string IsWordExists(const std::string& word);
  void CorrectAns(const std::string& word);
  static bool IsLevelFinished() { return boardWords.empty(); }
  // An answer of the level that is found already.
  static bool IsFoundAnswer(const std::string& word);
  // Every placement's path of the word, in placement order; empty when there is none.
  static std::vector<std::vector<GridPos>> GetWordIndexes(const std::string& word);
  static void RemoveIndexesWord(const std::string& word, const std::vector<GridPos>& userInds);

  // --- the selection
  void AddLetter(bool isFirst, const std::string& letter, GridPos pos, engine::SceneObject* letterObj);
  void RemoveLetter(int index);
  static void ResetLetters();
  static std::string GetWord();

  // --- its look
  static std::string ChooseColor();
  static void SetLetterColor(engine::SceneObject* letterObj, engine::Color color);
  static void SetLetterColor(engine::SceneObject* letterObj, const std::string& colorText);
  static void SetLineColor(engine::SceneObject* linesContainer, engine::Color color);
  void SetLetterLine(engine::SceneObject* letterObj);
  void AddToLine(engine::SceneObject* start, engine::SceneObject* end);
  static void SetDisabledLetter(GridPos pos);
  // The ring of a letter that a clue revealed.
  static void SetClueMark(engine::SceneObject* letterObj, bool shown);

  // --- between levels
  static void NewLevelReset();
  static void ResetAllLetterColors();
  static void RemoveAllLines();

 private:
  static engine::Color ColorOf(const std::string& colorText);
  static void Vibrate(const char* pattern);
  static inline std::string lastColor;
};

}  // namespace lex
