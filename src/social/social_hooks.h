// What the social dialogs ask of the layers above them: the start-up's outward links, update
// dialog and restart (GameManager), the Facebook link (AuthController), the player's island
// (PathCreator) and the level boards (LevelAPI). The app sets each hook when it wires the
// subsystems; a call whose hook is not set writes that it is not built yet and answers
// nothing (false, an empty name, no board).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/level_user.h"
#include "engine/task.h"

namespace lex {

class DBUser;

class SocialHooks {
 public:
  SocialHooks() = delete;

  using LevelBoardReader = std::function<engine::Task<std::optional<std::vector<LevelUser>>>(
      bool isFirstTime, const std::string& sortBy, int level, int count)>;
  using UserCallback = std::function<void(std::shared_ptr<DBUser>)>;

  // --- the hooks
  static inline std::function<void()> goToStore, goToFacebook, goToInstagram;
  static inline std::function<void(bool forceUpdate)> showUpdateAppOption;
  static inline std::function<void()> restartGame;  // GameManager.InitAuthIE(true)
  static inline std::function<bool()> isLoggedToFacebook;
  static inline std::function<void(UserCallback)> connectOrDisconnectFacebook;
  static inline std::function<std::string()> currentIsland;  // PathCreator.GetCurrUserIsland(-1)
  static inline std::function<bool()> isFirstLevelOnIsland;
  static inline LevelBoardReader levelLeaderboard;  // LevelAPI.GetLeaderboard

  // --- the calls, by the names of what they reach
  static void GoToStore();
  static void GoToFacebook();
  static void GoToInstagram();
  static void ShowUpdateAppOption(bool forceUpdate);
  static void InitAuthIE();
  static bool IsLoggedToFacebook();
  // `callback` gets the record the link left current; it is not called when nothing answers.
  static void ConnectOrDisconnetFacebook(UserCallback callback);
  static std::string GetCurrUserIsland();
  static bool IsFirstLevelOnIsland();
  static engine::Task<std::optional<std::vector<LevelUser>>> GetLevelLeaderboard(bool isFirstTime,
                                                                                 const std::string& sortBy, int level,
                                                                                 int count);

  // Every hook back to unset (tests).
  static void Reset();
};

}  // namespace lex
