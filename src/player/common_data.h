// CommonData: the process-wide state every part of the game reaches: the device id, the
// signed-in account, the player record, the local settings, the island upgrade record, the
// server-defined dialogs and a few flags of the current run. Records are shared, not copied:
// whoever changes one changes the object held here and persists it through PlayerAPI.
// The device id, the account and the services flag belong to the cloud client below
// (CloudSession); CommonData reaches them as its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/cloud_session.h"

namespace lex {

class DBUser;
class SettingsPrefs;
class DBUpgradeItem;
class CustomDialog;

class CommonData : public CloudSession {
 public:
  CommonData() = delete;

  static inline std::shared_ptr<DBUser> dbUser;
  static inline std::shared_ptr<SettingsPrefs> settingsPrefs;
  static inline std::shared_ptr<DBUpgradeItem> dbUpgradeItem;
  static inline std::shared_ptr<std::vector<CustomDialog>> customDialogs;
  static inline int currLevelPlaying = 1;
  static inline bool shouldUpdate = false;
  // This run created the current player record (AuthAPI.CreateUser); it goes false as soon as
  // another record becomes current, so an account change cannot pass for a new player.
  static inline bool isRegistering = false;

  // The record properties: reading is reading the field; setting the player record or the
  // upgrade record through these also saves it on the device at once.
  static void SetDBUser(std::shared_ptr<DBUser> user);
  static void SetSettingsPrefs(std::shared_ptr<SettingsPrefs> settings) { settingsPrefs = std::move(settings); }
  static void SetDBUpgradeItem(std::shared_ptr<DBUpgradeItem> items);
  // The record `userId` was created in this run.
  static void SetRegistering(const std::string& userId);

  static bool IsAndroid();
  // Back to the state of a fresh process (tests, and a wipe of local data).
  static void Reset();

 private:
  static inline std::string registeredUserId_;
};

}  // namespace lex
