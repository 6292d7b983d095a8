// The real game's main scene over the real backend: the embedded server on a loopback port with
// the build's seed content, real web requests (through a wrapper that can answer a request in
// the server's place, for broken answers and dropped connections), in-memory device storage
// that outlives one run, a connectivity monitor the test drives, and the settings a desktop
// start writes. A "run" is one start of the game on that device: fresh process state, a new
// runtime with the main scene, and the first connectivity check.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "accounts/tamper_reaction.h"
#include "backend/auth_service.h"
#include "backend/database_manager.h"
#include "engine/scene_object.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/notifications.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "platform/sound_player.h"
#include "platform/web_requests_curl.h"
#include "server/embedded_server.h"
#include "server/http/http_client.h"
#include "support/game_runtime.h"
#include "support/pump_until.h"
#include "support/temp_content.h"
#include "ui/screen_controller.h"

namespace testing_support {

using LiveJson = nlohmann::ordered_json;

// Real web requests, except that `intercept` may answer one in the server's place.
class InterceptedWeb : public platform::WebRequests {
 public:
  std::function<std::optional<platform::HttpResponse>(const platform::HttpRequest&)> intercept;
  engine::Task<platform::HttpResponse> Send(platform::HttpRequest request) override {
    if (intercept)
      if (std::optional<platform::HttpResponse> answer = intercept(request))
        return engine::Task<platform::HttpResponse>::FromResult(*answer);
    return real_.Send(std::move(request));
  }
  std::unique_ptr<platform::EventStream> OpenEventStream(platform::HttpRequest request,
                                                         platform::StreamCallbacks callbacks) override {
    return real_.OpenEventStream(std::move(request), std::move(callbacks));
  }

 private:
  platform::CurlWebRequests real_;
};

// The connectivity monitor of a test: it reports what the test sets and completes a check when
// the test says so.
class DrivenConnectivity : public platform::ConnectivityMonitor {
 public:
  bool IsConnected() const override { return connected; }
  void Check() { onCheckComplete.Invoke(connected, connected ? platform::Reachability::ReachableViaNetwork
                                                             : platform::Reachability::NotReachable); }
  void Change(bool now) {
    connected = now;
    onStatusChanged.Invoke(now);
  }
  bool connected = true;
};

class LiveGameTest : public ::testing::Test {
 protected:
  // `providers`: where the server checks linked identities (a test's stand-in).
  explicit LiveGameTest(server::IdentityProviders providers = {}) {
    std::string error;
    server = server::EmbeddedServer::Start(
        {folder.Path() + "/server", "127.0.0.1:0", LEXICARTA_GENERATED_DIR "/server-seed", std::move(providers)}, &error);
    if (!server) {
      ADD_FAILURE() << "the server did not start: " << error;
      return;
    }
    platform::Settings& settings = platform::Settings::Current();
    saved_ = settings;
    settings.Set("backendUrl", server->BaseUrl());
    settings.Set("databaseUrl", server->BaseUrl());
    settings.Set("storageBucket", server->Bucket());
    settings.Set("dataDir", folder.Path());
    settings.Set("language", "en");
    auto web = std::make_unique<InterceptedWeb>();
    this->web = web.get();
    platform::Web::Install(std::move(web));
    platform::Prefs::Install(std::make_unique<platform::MemoryPrefsStore>());
    platform::SessionStore::Install(std::make_unique<platform::MemorySessionStore>());
    auto notifications = std::make_unique<platform::MemoryNotificationScheduler>();
    scheduler = notifications.get();
    platform::Notifications::Install(std::move(notifications));
    platform::Sound::Install(std::make_unique<platform::SilentSoundPlayer>());
    auto device = std::make_unique<platform::FixedDeviceInfo>();
    device->id = "device-1";
    platform::Device::Install(std::move(device));
    auto connectivity = std::make_unique<DrivenConnectivity>();
    online = connectivity.get();
    platform::Connectivity::Install(std::move(connectivity));
  }
  ~LiveGameTest() override {
    EndRun();
    platform::Web::Install(nullptr);  // ends open transfers before the server goes
    platform::Connectivity::Install(nullptr);
    platform::Device::Install(nullptr);
    platform::Sound::Install(nullptr);
    platform::Notifications::Install(nullptr);
    platform::SessionStore::Install(nullptr);
    platform::Prefs::Install(nullptr);
    platform::Settings::Current() = saved_;
  }

  // Facilities that live on one run's runtime go in before its scene wakes and out before it goes.
  virtual void BeforeScene(engine::Runtime&) {}
  virtual void AfterRun() {}

  // A start of the game on this device, up to its first connectivity check.
  void StartRun(bool check = true) {
    EndRun();
    lex::DatabaseManager::ResetForTests();
    lex::AuthService::ResetForTests();
    lex::TamperReaction::tamperPending = false;
    lex::ScreenController::currScreen = lex::ScreenController::Screens::AuthCanvas;
    run = std::make_unique<GameRuntime>();
    BeforeScene(run->runtime);
    ASSERT_TRUE(run->LoadScene("Main"));
    run->Find("IntroCanvas")->SetActive(false);
    run->Frames(2);
    if (check) online->Check();
  }
  void EndRun() {
    if (run) AfterRun();
    run.reset();
    lex::CommonData::Reset();
  }

  // Ends the run once every write it sent has reached the server, so that an operator's change
  // made next is not overwritten by a save of the run still on its way (the old client finishes
  // its open transfers as it goes).
  void EndRunAndLandItsWrites() {
    EndRun();
    auto fresh = std::make_unique<InterceptedWeb>();
    web = fresh.get();
    platform::Web::Install(std::move(fresh));
  }

  bool PumpUntil(const std::function<bool()>& done, double seconds = 20) {
    return testing_support::PumpUntil(run->runtime, done, seconds);
  }
  void Seconds(double seconds) { run->Seconds(seconds); }
  engine::SceneObject* Find(const std::string& path) { return run->Find(path); }
  bool Shown(const std::string& path) {
    engine::SceneObject* object = Find(path);
    return object && object->ActiveInHierarchy();
  }
  // The open dialogs of the dialog canvas whose names hold `kind` (not those shrinking away).
  std::vector<engine::SceneObject*> OpenDialogs(const std::string& kind = "general_dialog") {
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* child : Find("DialogCanvas")->Children())
      if (child->Name().find(kind) != std::string::npos && child->ActiveInHierarchy() && !child->IsDestroyPending())
        found.push_back(child);
    return found;
  }
  bool MapOpen() {
    return lex::ScreenController::currScreen == lex::ScreenController::Screens::Maps && Shown("Maps");
  }

  // An operator call to the server; the parsed answer (null when there is none).
  LiveJson Admin(const std::string& method, const std::string& path, const LiveJson& body = nullptr) {
    server::HttpClient client("127.0.0.1", server->Port());
    server::HttpResult result = client.Send(method, path, body.is_null() ? "" : body.dump(),
                                            {{"Authorization", "Bearer " + server->AdminKey()}});
    EXPECT_LT(result.status, 300) << method << " " << path << ": " << result.body;
    return result.body.empty() ? LiveJson() : LiveJson::parse(result.body, nullptr, false);
  }
  // Every player record of the cloud.
  LiveJson Users() {
    LiveJson users = Admin("GET", "/Users.json");
    return users.is_object() ? users : LiveJson::object();
  }

  testing_support::TempContent folder;
  std::unique_ptr<server::EmbeddedServer> server;
  InterceptedWeb* web = nullptr;
  DrivenConnectivity* online = nullptr;
  platform::MemoryNotificationScheduler* scheduler = nullptr;
  std::unique_ptr<GameRuntime> run;

 private:
  platform::Settings saved_;
};

}  // namespace testing_support
