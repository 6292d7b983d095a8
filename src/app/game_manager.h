// GameManager: the one component that brings the game up and keeps it up. The first completed
// connectivity check starts the start-up sequence: the hosted services, the level content
// download, the local settings, the weekly reminder and sign-in, with the sign-in screen open.
// Once the player is signed in it re-applies the record, applies the remote tuning values,
// sets up the heads-up display and opens the map. It also owns the no-internet and update
// dialogs, the links to the store and the studio's pages, the wipe of local data and the debug
// controls.
//
// One start-up sequence runs at a time: asking for another while one runs joins it (a restart
// asked for meanwhile runs once the first has ended), so two sign-ins never race to make two
// records. At most one no-internet dialog is open.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/step.h"
#include "engine/template.h"
#include "platform/connectivity.h"
#include "ui/game_behaviour.h"

namespace lex {

class GameManager : public engine::ComponentOf<GameManager, GameBehaviour>, public SingleInstance<GameManager> {
 public:
  std::string KindName() const override { return "GameManager"; }

  // --- scene values
  bool isDebugMode = false;  // also on with the "debugMode" setting
  int debugLevel = 1;        // one-based targets of the debug jumps
  int debugVIPLevel = 1;
  int debugDailyLevel = 1;
  engine::Template debugButtons;  // the on-screen debug buttons
  // How long the start-up waits for the hosted services before it shows the no-internet dialog.
  float servicesWaitSeconds = 20;

  bool initAgain = false;  // the running sequence is a restart: the map is built anew

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // --- start-up
  // Starts the start-up sequence up to sign-in, or joins the one that runs.
  void InitAuthIE(bool again);
  bool IsStartupRunning() const { return startupRunning_; }
  // The second half of start-up, from sign-in to the open map; queued for the main thread.
  void InitGame();
  void NoInterent();
  void OnlineStatusChanged(bool isConnected);
  void OnInternetCheckComplete(bool isConnected, platform::Reachability reachability);

  // --- remote values and updates
  void GetRemoteValues();
  // Whether `userVersion` is lower than `versionToCheck`, by up to three dotted components.
  static bool ShouldUpdate(const std::string& userVersion, const std::string& versionToCheck);
  void ShowUpdateAppOption(bool forceUpdate = false);

  // --- outward links and maintenance
  static void GoToStore();
  static void GoToFacebook();
  static void GoToInstagram();
  // Wipes the local data (the preferences and the downloaded content); false when the
  // downloaded content could not be removed.
  static bool ClearAllCache();

  // --- debug controls (they only log while debug mode is off)
  void DebugLevelChanged();
  void DebugVIPLevelChanged();
  void DebugDailyLevelChanged();
  void AddDebugSpin();
  void RelivePig();
  void SendDebugEvent();

 private:
  engine::Step StartupIE(bool again);
  void EndStartup();
  engine::Step InitGameIE();
  void MapOpened();
  void OfferFreeSpin();
  void SetPlayer();
  void SetHUD();
  engine::Step SetNotificationsIE();
  void SetUpDebugControls();
  void CloseNoInternet();

  std::vector<engine::Subscription> listening_;
  platform::FacilityListener<platform::Connectivity> checkComplete_, statusChanged_;
  bool startupRunning_ = false;
  bool restartQueued_ = false;
  engine::StepHandle initGame_;
  engine::Ref<engine::SceneObject> noInternetDialog_;  // empty once it has closed
  std::function<void()> closeNoInternet_;
};

}  // namespace lex
