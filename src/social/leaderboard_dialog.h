// LeaderboardDialog: the component of the scene dialog `leaderboardDialog`. It lists players on
// one of three boards: coins and level, the same for VIP players, or one level's completion
// times. Rows come five at a time from the readers of the boards (PlayerAPI, and the level
// boards through SocialHooks); the load-more button at the end of the list adds five more, up
// to 50. A player is listed once (by player key, so two players of one name both stand); the
// player's own row is marked; a row without a picture, or whose picture does not come, shows
// the default picture. The tabs above the list switch between the two player boards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backend/level_user.h"
#include "backend/user_leaderboard.h"
#include "engine/sprite.h"
#include "engine/step.h"
#include "engine/template.h"
#include "ui/game_behaviour.h"

namespace lex {

class LeaderboardDialog : public engine::ComponentOf<LeaderboardDialog, GameBehaviour> {
 public:
  static constexpr int kPageSize = 5;
  static constexpr int kMaxEntries = 50;

  std::string KindName() const override { return "LeaderboardDialog"; }
  void RemapReferences(const engine::ObjectMap& map) override;

  // --- scene values
  engine::Ref<engine::SceneObject> grid;  // the list; its last child is "loadmore_button"
  engine::Template rowPrefab;             // a row; its name holds "row"
  engine::Sprite userImg;                 // the default player picture

  // --- the entries shown, in row order
  std::vector<UserLeaderboard> leaderboardUsers;
  std::vector<LevelUser> levelLeaderboardUsers;

  // Sets the dialog up for the board of `type` and `level` (-1: a player board) and shows its
  // first page; `OnExit` closes the dialog.
  void InitStore(bool isFirstTime, const std::string& type, int level, std::function<void()> OnExit);
  // Reads one page and adds its rows; a first page starts the board over.
  engine::Step SetLeaderboard(engine::Ref<engine::SceneObject> list, bool isFirstTime, std::string type, int level = -1);
  void AddLeaderboardDialogRow(engine::SceneObject* list, const UserLeaderboard& user, bool isFirstTime);
  void AddLevelLeaderboardDialogRow(engine::SceneObject* list, const LevelUser& user, bool isFirstTime);

  bool IsLoading() const { return loading_; }

 private:
  // The row for entry number `n` (1-based): a row of the list reused on a first page, else a new copy.
  engine::SceneObject* RowFor(engine::SceneObject* list, int n, bool isFirstTime);
  void FillCommon(engine::SceneObject* row, int n, const std::string& position, const std::string& name,
                  const std::string& photoURL, const std::string& userId);
  void SetUpTabs(const std::string& type, int level);
  void SwitchBoard(const std::string& type);
  void ShowEmptyText(bool shown);

  std::function<void()> onExit_;
  bool loading_ = false;
};

}  // namespace lex
