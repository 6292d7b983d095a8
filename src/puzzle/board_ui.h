#pragma once
// BoardUI: the board screen. Lays a level out (background, the picture area or the word-search
// pictures, the grid of letter tiles, the word slots, the bottom bar and the titles), works out
// where every answer lies in the grid, disables the tiles of no answer, starts the tutorial or
// the timer and opens the level's start banner; during play it reveals found words and nudges
// the player towards clues. Its other half (board_ui_level_end.cpp) runs the timer of timed
// levels, ends won and lost levels and computes the coin rewards.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/step.h"
#include "engine/template.h"
#include "puzzle/clue_card.h"
#include "puzzle/level_catalogue.h"
#include "puzzle/slot_layout.h"
#include "puzzle/word_placement.h"
#include "ui/game_behaviour.h"

namespace lex {

class BoardUI : public engine::ComponentOf<BoardUI, GameBehaviour>, public SingleInstance<BoardUI> {
 public:
  enum class BoardItems {
    ScreenContainer = 0,
    BoardContainer = 1,
    WordFillContainer = 2,
    LettersContainer = 3,
    WordsearchContainer = 4,
    BottomContainer = 5,
  };

  std::string KindName() const override { return "BoardUI"; }

  engine::Ref<engine::SceneObject> boardCanvas;
  std::array<engine::Ref<engine::SceneObject>, 6> boardItems;
  LevelPtr currLevel;
  LevelType currGameType = LevelType::Proverb;
  engine::Ref<engine::SceneObject> background;
  engine::Ref<engine::SceneObject> timeLeftText;
  engine::Template letterPrefab;
  engine::Template wordFillPrefab;
  std::vector<WordIndexes> wordsIndexes;
  engine::Sprite boardBG, boardGoldBG;
  engine::Sprite fillBG, fillGoldBG;  // a letter box of a word not found yet
  engine::Sprite fillDoneBG, fillDoneGoldBG;  // a letter box of a found word
  // The frame around the grid, normal and gold.
  engine::Sprite frameBG, frameGoldBG;
  // The frame around the picture area, in the same theme as the grid's.
  engine::Sprite pictureFrameBG, pictureFrameGoldBG;
  float levelStartTime = 0;
  float hintShakeTime = 0;
  float totalCoinsLevelEarned = 0;
  float startTime = -1;

  void Awake() override;
  void Update() override;

  // --- layout
  void OrganizeBoard(LevelPtr levelToLoad);
  engine::SceneObject* GetBoardItem(BoardItems item) const;
  bool IsWordSearchGame() const { return currGameType == LevelType::WordSearch; }
  bool isDailyStage() const { return currLevel && currLevel->isDailyLevel; }
  bool isVIPLevel() const { return currLevel && currLevel->isVIP; }
  bool isRegularLevel() const { return !isDailyStage() && !isVIPLevel(); }
  bool isTimeLimited(bool checkNextStage = false) const;
  // A timed level's clock is running, or set to start once the start banner goes.
  bool ClockRunsOrWaits() const { return startTime != -1 || timerWaitsForBanner_; }
  bool isReplayingLevel(bool lowerOne = false) const;
  int GetCurrentLevelOfAnyType(bool toAddOne) const;
  static std::string GetLevelTypeText(const Level* level);
  engine::Color GetLevelTypeColor() const;
  std::string SetLevelTitle();
  void SetImage(const engine::Sprite& sprite, float margin = 50, bool saveAspect = true);
  void EnlargeImage(const std::string& levelImage);
  void RevealFillWord(const std::string& word);
  void RevealWordsearchImage(const std::string& word);
  // Points at where a word found before stands: its slot, or its picture in word search.
  void NudgeFoundWord(const std::string& word);
  // The level's short meaning of an answer; empty when it has none.
  std::string MeaningOf(const std::string& word) const;
  engine::Sprite GetButtonSprite() const;
  void ShakeHintButton();

  // --- timer, completion and rewards
  std::string GetTimeLeftString(float timeLeft) const;
  void TimeOver(bool success, std::function<void()> callback, bool showWinDialog = true, bool hasQuit = false);
  void PlayerHadQuitTimeStage();
  void LevelFinished(int correctAnsInRow = 1);
  float GetCoinsReward(bool isEndLevel, int inRow = 1);
  int GetCoinsBasedOnTime(float normalized = 1) const;
  float ResetTime() const;
  engine::Step EndLevelDialogIE(float numOfCoinsAdded, float completeTime, std::function<void()> callback = nullptr);
  engine::Step FinishRegularLevelMapIE(float timeComplete);
  engine::Step CollapseBuilding();
  static std::string GenerateLoseTextID();

  // --- the map, above the board: what a won level tells it and asks it
  // After a won VIP level: brings the camera to the VIP island, then runs its callback. Unset
  // (no map), the callback runs at once.
  static inline std::function<void(std::function<void()>)> moveCameraToVIPIsland;
  // The first and last one-based level of the island holding a one-based level; nothing on the
  // sea or without a map.
  static inline std::function<std::optional<std::pair<int, int>>(int)> islandLevelsOf;
  // The VIP progress changed and should show on the VIP island.
  static inline engine::Event<> vipDataChanged;
  // A trigger for the VIP island's animator ("explosion" when its building collapses).
  static inline engine::Event<const std::string&> vipIslandTriggered;

 private:
  static void PlaceBesideTitle(engine::SceneObject* mark, engine::SceneObject* title, bool rightToLeft);
  void ResetSizes();
  void LayOutLettersContainer();
  void OrganizeScreen();
  void OrganizeWordsearchPictures();
  void ShowCardText();
  void FitCardHeight();
  void OfferMeaning(engine::SceneObject* target, const std::string& word);
  void OrganizeLetters(const LettersMatrix& lettersMatrix);
  // Lays the word slots out and answers the height they take.
  float OrganizeFill(const std::vector<std::string>& words);
  void MakeSlot(const std::string& word, const SlotLayout::Word& place, bool rightToLeft);
  static void AddLetterBox(engine::SceneObject* parent, float x, float size, const engine::Sprite& sprite,
                           const std::string& letter, engine::Color textColor);
  void SetBottomContainer();
  void SetLevelTypeTitle();
  // False, with the error dialog open, when the level's words cannot be placed.
  bool SetWordIndexes();
  void RefuseLevel(const std::string& problem);
  void SetTutorial();
  void StartDailyLevel();
  void ShowPictureArea(bool shown);
  engine::Color WordsearchPictureTint() const;
  void VipFollowUp();
  float Now() const;
  std::optional<engine::Rect> PopupArea() const;

  engine::Subscription leavingForMap_;
  // A timed level's clock starts when the start banner goes (Update).
  bool timerWaitsForBanner_ = false;
  ClueCard clueCard_;
  SlotLayout slotLayout_;
  // The card's height and the board's top edge as the scene makes them; a written card gives
  // back to the board what its text does not need.
  struct MadeCard {
    float height = 0;
    float boardTop = 0;
  };
  std::optional<MadeCard> madeCard_;
};

}  // namespace lex
