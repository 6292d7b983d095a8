// LevelPlayDialogs: the dialogs of playing a level, built on the dialog framework
// (DialogController): the level dialog with its best times, the start banner, the level
// complete dialog, the hint that the picture opens large, and the brain points of a won level
// with the brain dialog. Each opens on the scene's DialogController and does nothing without
// one.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/step.h"
#include "player/brain_data.h"
#include "puzzle/level.h"
#include "puzzle/level_top_user.h"

namespace engine {
class SceneObject;
}

namespace lex {

class LevelPlayDialogs {
 public:
  LevelPlayDialogs() = delete;

  // The dialog before map level `level` (one-based): its kind, ribbons and three best times;
  // `callback` runs when the player enters the level.
  static void OpenLevelDialog(int level, std::function<void()> callback);
  // Fills the level dialog's best times, or shows its leaderboard button instead.
  static engine::Step SetLevelTopUsers(engine::Ref<engine::SceneObject> createdDialog,
                                       engine::Ref<engine::SceneObject> topUsers,
                                       std::vector<LevelTopUser> topUsersList, int level);
  // The leaderboard of a level's completion times; -1 is the player's current level.
  static void OpenLevelLeaderboard(int level = -1);
  // The banner shown while a board is laid out, over the grid and under every dialog; it goes
  // by itself after 6 s, or when the player touches the board (BoardUI).
  static engine::Step LevelDialogIE(std::string levelTitle, std::string levelType, engine::Color levelTypeColor,
                                    std::string words);
  static bool IsLevelBannerUp();
  static void CloseLevelBanner();
  static void LevelCompleteDialog(float timeCompleted, float coinsEarned, std::function<void()> callback);
  // The hint that the level picture opens large when tapped.
  static void EnlargeImageTutorial(engine::SceneObject* imageObj);
  // The small card of a found word's meaning; nothing without a meaning or while one is open.
  static void WordMeaningCard(const std::string& word, const std::string& meaning);
  static void BrainDialog();
  // Credits the brain points of a finished level; a brain level-up opens the brain dialog.
  static void QuickBrainDialog(int level, float completeTime);

  // The brain points a level earns and could have earned, by category.
  struct BrainPoints {
    float possible = 0;  // the level's worth
    float earned = 0;
    float language[2] = {0, 0};  // possible, earned
    float problemSolving[2] = {0, 0};
    float memory[2] = {0, 0};
  };
  // Finishing in `completeTime` seconds against a reference time: slower than 1.01 x the
  // reference costs points by how much slower; the level's kind splits them into categories.
  static BrainPoints LevelBrainPoints(LevelType levelType, float levelDifficulity, float completeTime,
                                      float referenceTime);
  // Language, problem solving and memory shares of a kind's points.
  static std::array<float, 3> BrainWeights(LevelType levelType);
  // Adds a won level's points to the settings' brain record; a new brain level opens the brain
  // dialog once, until its gift is taken.
  static void CreditBrainPoints(const BrainPoints& points);

  // The brain record changed: the record, and the earned total before the points just earned
  // (-1 when no points were earned, as after the gift).
  static inline engine::Event<const BrainData&, float> brainPointsCredited;
  // A brain level-up has opened the brain dialog and its gift is not taken yet.
  static inline bool alreadyShowBrainDialog = false;

 private:
  static inline engine::Ref<engine::SceneObject> levelBanner;
};

}  // namespace lex
