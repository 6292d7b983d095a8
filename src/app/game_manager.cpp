// The start-up sequence, its no-internet handling, and the way from sign-in to the open map.
#include "app/game_manager.h"

#include "accounts/auth_controller.h"
#include "app/game_pending.h"
#include "social/dynamic_link_controller.h"
#include "app/hud_controller.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "offers/ads_controller.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "platform/sound_player.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/custom_dialog_api.h"
#include "player/db_user.h"
#include "player/messages_api.h"
#include "player/notifications_utils.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"
#include "puzzle/level_controller.h"
#include "puzzle/tutorial_controller.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace {
const char* kLog = "start-up";
bool Online() { return platform::Connectivity::Get().IsConnected(); }
}  // namespace

void GameManager::Awake() {
  // A duplicate manager stops here and does not listen; otherwise each sign-in event would be
  // handled twice.
  if (!RegisterInstance(this)) return;
  // Either the scene or the settings can turn debug mode on, but neither can turn off what the
  // other has set.
  isDebugMode = isDebugMode || platform::Settings::Current().Bool("debugMode");
  listening_.emplace_back(AuthController::gameStartRequested, [this] { InitGame(); });
  listening_.emplace_back(AuthController::signInFailed, [this] { NoInterent(); });
  listening_.emplace_back(AuthController::restartRequested, [this] { InitAuthIE(true); });
}

void GameManager::Start() {
  platform::App::Get().SetTargetFrameRate(60);
  SetUpDebugControls();
}

void GameManager::OnEnable() {
  // A duplicate must not subscribe either, or each finished connectivity check would be handled
  // twice.
  if (instance.get() != this) return;
  platform::App::Get().KeepScreenAwake(true);
  // The callbacks hold a Ref and test it before use, so one that arrives after the manager has
  // gone does nothing.
  engine::Ref<GameManager> self = this;
  checkComplete_ = platform::FacilityListener<platform::Connectivity>(
      &platform::ConnectivityMonitor::onCheckComplete, [self](bool isConnected, platform::Reachability reachability) {
        if (self) self->OnInternetCheckComplete(isConnected, reachability);
      });
}

void GameManager::OnDisable() {
  checkComplete_.Reset();
  statusChanged_.Reset();
}

// Neither argument is used, because StartupIE asks for the connection state itself. Finished
// checks keep asking for the sequence until the backend is connected; while one is running, the
// request merely joins it.
void GameManager::OnInternetCheckComplete(bool, platform::Reachability) {
  if (!CommonData::backendConnected) InitAuthIE(false);
}

// --- the first half: up to sign-in

void GameManager::InitAuthIE(bool again) {
  // Only one sequence runs at a time. With one running, InitAuthIE(false) changes nothing, while
  // InitAuthIE(true) queues a restart that a later false does not cancel.
  if (startupRunning_) {
    // Joins the sequence that runs; a restart waits for it to end.
    restartQueued_ = restartQueued_ || again;
    return;
  }
  // Set before the coroutine starts, so that an early end of the sequence can clear it without the
  // flag being raised again afterwards.
  startupRunning_ = true;
  StartCoroutine(StartupIE(again));
}

// The running flag is cleared first, or InitAuthIE would only queue the restart once more. The
// exchange empties the queue, so three restarts requested during one sequence lead to a single new
// run.
void GameManager::EndStartup() {
  startupRunning_ = false;
  if (!std::exchange(restartQueued_, false)) return;
  InitAuthIE(true);
}

// Each way out has to call EndStartup; without it startupRunning_ would stay true and later
// requests would never start a sequence.
engine::Step GameManager::StartupIE(bool again) {
  initAgain = again;
  if (!Online()) {
    NoInterent();
    EndStartup();
    co_return;
  }
  CloseNoInternet();  // the connection is back: the sequence goes on without it
  if (DatabaseManager::instance) DatabaseManager::instance->InitBackend();
  // The wait ends when the paths are ready or the time is up, whichever is first. Starting at game
  // time 5 with a wait of 20 seconds, it gives up at 25.
  const double deadline = engine::Runtime::Current()->GameTime() + servicesWaitSeconds;
  co_await engine::WaitUntil([deadline] {
    return DBPaths::isPathsInit || engine::Runtime::Current()->GameTime() >= deadline;
  });
  // Tests the paths and not the clock, so services that come up just at the deadline still count.
  if (!DBPaths::isPathsInit) {
    engine::LogWarning(kLog, "the hosted services did not come up in time");
    NoInterent();
    EndStartup();
    co_return;
  }
  // The levels load alongside sign-in and are not awaited here; InitGameIE waits for isDoneBundle
  // before it goes on.
  if (LevelController::instance)
    LevelController::instance->StartCoroutine(LevelController::instance->LoadBundleFromServerIE());
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  // The connection may have dropped during the wait. The mark makes SetAuthUserIE compare the
  // record with the cloud copy once the device is online.
  if (!Online()) CommonData::settingsPrefs->SetWasOffline(true);
  StartCoroutine(SetNotificationsIE());
  // Sign-in starts before its screen is opened, and its handle is awaited only at the end. Without
  // an AuthController the handle is an empty one.
  engine::StepHandle signIn = AuthController::instance ? AuthController::instance->InitiateAuth() : engine::StepHandle();
  if (ScreenController::instance)
    ScreenController::instance->OpenScreen(ScreenController::Screens::AuthCanvas, nullptr, true);
  // Replaced, never added: one status subscription however often the sequence runs.
  engine::Ref<GameManager> self = this;
  statusChanged_ = platform::FacilityListener<platform::Connectivity>(
      &platform::ConnectivityMonitor::onStatusChanged, [self](bool isConnected) {
        if (self) self->OnlineStatusChanged(isConnected);
      });
  // The sequence counts as running until sign-in has ended, so a restart requested meanwhile, for
  // example by OnTamperDetected, waits for it.
  co_await engine::WaitForStep(signIn);
  EndStartup();
}

void GameManager::NoInterent() {
  if (noInternetDialog_ || !DialogController::instance) return;  // one is open already
  engine::Ref<GameManager> self = this;
  // GeneralDialog returns the function that closes the dialog. It is kept so that CloseNoInternet
  // can take the dialog down without a tap when a new sequence finds the connection back.
  closeNoInternet_ = DialogController::instance->GeneralDialog(
      TextUtils::GetLocalText("OOPS_DIALOG_TITLE"), TextUtils::GetLocalText("NO_INTERNET"), true,
      [self] {
        if (!self) return;
        // This one is closing (it shrinks away after the tap): a new one may open at once.
        self->noInternetDialog_ = nullptr;
        self->closeNoInternet_ = nullptr;
        self->InitAuthIE(false);
      },
      nullptr, TextUtils::GetLocalText("TRY_AGAIN"), std::nullopt, false);
  // Taken from currDialog straight after the opening, while that still refers to the new dialog; a
  // later one could replace it.
  noInternetDialog_ = DialogController::instance->currDialog;
}

void GameManager::CloseNoInternet() {
  if (noInternetDialog_ && closeNoInternet_) closeNoInternet_();
  noInternetDialog_ = nullptr;
  closeNoInternet_ = nullptr;
}

// Handles only the loss of the connection. The way back goes through the dialog's button, or
// through OnInternetCheckComplete as long as the backend is not connected.
void GameManager::OnlineStatusChanged(bool isConnected) {
  if (!isConnected) NoInterent();
}

// --- the second half: from sign-in to the map

void GameManager::InitGame() {
  engine::Ref<GameManager> self = this;
  engine::Runtime* runtime = Object()->OwnerRuntime();
  if (!runtime) return;
  // Posted instead of started on the spot, so the gameStartRequested call can return and
  // IsAuthenticatedIE can go on to its blocked check. The manager may go in the meantime, hence
  // the test of self.
  runtime->Queue().Post([self] {
    if (!self) return;
    // A second sign-in (an account change) starts the way to the map over.
    self->StopCoroutine(self->initGame_);
    // The handle is kept so that the next sign-in can stop this run; two runs at once would both
    // prepare the player and open the map.
    self->initGame_ = self->StartCoroutine(self->InitGameIE());
  });
}

engine::Step GameManager::InitGameIE() {
  // Stays empty without a dialog controller, which is why it is tested before the call below.
  std::function<void()> closeChecking;
  if (DialogController::instance)
    closeChecking = DialogController::instance->GeneralDialog("", TextUtils::GetLocalText("CHECKING_FOR_STAGES"), false,
                                                              nullptr, nullptr, std::nullopt, std::nullopt, false,
                                                              true, true);
  // A missing level controller counts as done, since the wait would otherwise never end. There is
  // no time limit here: the checking dialog stays until isDoneBundle is set.
  co_await engine::WaitUntil([] { return !LevelController::instance || LevelController::instance->isDoneBundle; });
  if (closeChecking) closeChecking();
  SetPlayer();
  GetRemoteValues();
  SetHUD();
  game_pending::SetDailyInterval(0);
  // Banners start at the level ADS_LEVEL itself, and a missing player record means no banner.
  if (CommonData::dbUser && CommonData::dbUser->CurrentLevel() >= Prices::ADS_LEVEL && AdsController::instance)
    AdsController::instance->ShowBanner();
  if (TutorialController::instance) TutorialController::instance->ShutOffTutorial();
  // A blocked player's game starts behind the sign-in screen, which stays in front.
  if (CommonData::dbUser && CommonData::dbUser->BlockUser()) co_return;
  engine::Ref<GameManager> self = this;
  // The remaining work is tied to the screen's callback, so MapOpened runs when the map screen
  // reports back and not right after the request.
  if (ScreenController::instance)
    ScreenController::instance->OpenScreen(
        ScreenController::Screens::Maps,
        [self] {
          if (self) self->MapOpened();
        },
        true);
}

void GameManager::SetPlayer() {
  PlayerAPI::SetCoins();
  PlayerAPI::SetLevel();
}

void GameManager::SetHUD() {
  HUDController* hud = HUDController::instance.get();
  if (!hud) return;
  hud->SetVideoButton();
  hud->SetMapButton();
  // Without settings there is no brain data to pass, so the HUD is given nullopt rather than being
  // skipped.
  hud->UpdateBrain(CommonData::settingsPrefs ? CommonData::settingsPrefs->GetUserBrainData() : std::nullopt, -1);
  hud->SetFortuneIcon();
}

void GameManager::MapOpened() {
  // initAgain still holds the value StartupIE was last given: true for a restart, false for a
  // first start or a retry.
  game_pending::CalculateLevelPathIE(initAgain);
  game_pending::SetPlayerImage();
  MessagesAPI::GetMessages();
  if (Online()) CustomDialogAPI::GetDialogs();
  if (DynamicLinkController::instance) DynamicLinkController::instance->StartURLHandler();
  OfferFreeSpin();
}

// Offers two spins to a player at level 15 or above who has never used the fortune area: the piggy
// is unbroken, no spin has been made and none is held. A player at level 14, or one with a single
// spin left, sees no offer.
void GameManager::OfferFreeSpin() {
  if (LevelController::GetLevel() < 15 || !CommonData::settingsPrefs || !DialogController::instance) return;
  const UserFortuneData& fortune = CommonData::settingsPrefs->GetUserFortuneData();
  if (fortune.IsPiggyBroke() || fortune.TotalSpinsFromStart() != 0 || fortune.FortuneSpins() != 0) return;
  DialogController& dialogs = *DialogController::instance;
  dialogs.PromotionDialog(TextUtils::GetLocalText("YOU_WON_SPIN"), dialogs.spinEffects,
                          TextUtils::GetLocalText("FINISH_ISLAND_SPIN"), 2, std::nullopt, std::nullopt, std::nullopt,
                          TextUtils::GetLocalText("GET"), [] {
                            // The spins are added in the callback of GoToFortuneArea, not when the
                            // dialog opens, so a player who never takes the button gets none.
                            if (ScreenController::instance)
                              ScreenController::instance->GoToFortuneArea([] { UserFortuneData::ChangeFortuneSpin(2); });
                          });
}

void GameManager::SetUpgradeItems() {
  game_pending::SetUpgradeItems();
  game_pending::AddStarsToAllIslands();
}

// --- the weekly reminder

engine::Step GameManager::SetNotificationsIE() {
  co_await engine::WaitUntil([] { return platform::Notifications::Get().IsInitialized(); });
  platform::NotificationScheduler& scheduler = platform::Notifications::Get();
  if (!scheduler.IsConsentGranted()) scheduler.GrantConsent();
  // The player's own choice is respected before anything is scheduled. Missing settings do not
  // count as a refusal.
  if (CommonData::settingsPrefs && CommonData::settingsPrefs->DontShowNotifications()) co_return;
  const std::string title = TextUtils::GetLocalText("REMINDER_TITLE");
  // The pending list comes through a callback, so the title is captured by value to outlast this
  // coroutine.
  scheduler.GetPending([title](std::vector<platform::PendingNotification> pending) {
    for (const platform::PendingNotification& notification : pending) {
      // The title is what identifies the reminder. One match ends the callback, which keeps
      // repeated start-ups from piling up weekly reminders; a pending one under a different title
      // would not be recognized.
      if (notification.content.title == title) {
        engine::LogInfo(kLog, "Weekly Notification Already Exists!");
        return;
      }
    }
    platform::NotificationContent content = NotificationsUtils::PrepareNotificationContent(
        title, TextUtils::GetLocalText("REMINDER_DESC"), "notifications.words.playreminder");
    NotificationsUtils::ScheduleLocalNotification(content, platform::NotificationRepeat::Weekly, std::nullopt,
                                                  std::chrono::hours(48));
  });
}

}  // namespace lex
