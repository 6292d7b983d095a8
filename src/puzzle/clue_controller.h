#pragma once
// ClueController: clues reveal the letters of the first unfound answer one by one, along its
// first placement, for coins or for a rewarded advert; the clue that reveals the last letter
// solves the word. It also shares a screenshot of the board, so that friends can help, and holds
// the board's copy of the word path search.
#include <optional>
#include <string>
#include <vector>

#include "ui/game_behaviour.h"
#include "engine/math.h"
#include "engine/step.h"
#include "puzzle/level.h"

namespace lex {

class ClueController : public engine::ComponentOf<ClueController, GameBehaviour>,
                       public SingleInstance<ClueController> {
 public:
  std::string KindName() const override { return "ClueController"; }

  std::optional<std::string> currWord;
  engine::Color currColor = engine::Color::White();
  int currInd = 0;
  std::vector<GridPos> clueInds;

  void Awake() override { RegisterInstance(this); }

  void InitClues(bool isTimeLimited);
  void BuyClue();
  void VideoClue();
  void ShowClue();
  void ClearClues();
  void RestoreClues() {}
  static void SetWordsearchColor(engine::SceneObject* letterObj, engine::Color color);
  static const std::vector<GridPos>* CheckWordIndexesWS(LevelType gameType, const std::string& word,
                                                        const LettersMatrix& lettersMatrix, int ind, int startX,
                                                        int startY, int searchX, int searchY, int lfoundX,
                                                        int lfoundY, std::vector<GridPos>& foundedInds);
  void Share();

 private:
  engine::Step ShareIE();
};

}  // namespace lex
