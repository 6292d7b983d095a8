/*
 * Takes the game from its settings to its exit code. Start finds the content, merges the settings,
 * claims the data folder and then builds the window, renderers, runtime and services, each step
 * using what the earlier ones left in the members. Run then plays the script, the bot or plain
 * frames through RunFrame, and Finish writes the files asked for. The process-wide settings link
 * the backend to the services: StartBackend fills in the address that InstallPlatformServices
 * reads. The destructor takes things down in an order of its own, because services and game
 * objects still use each other while they end.
 */
#include "desktop/desktop_app.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/game_app.h"
#include "app/game_manager.h"
#include "app/social_wiring.h"
#include "desktop/autoplay/autoplay.h"
#include "desktop/desktop_services.h"
#include "desktop/draw_target.h"
#include "desktop/drawing_cache.h"
#include "desktop/input_translator.h"
#include "desktop/mixer_sound_player.h"
#include "desktop/png_writer.h"
#include "desktop/running_game.h"
#include "desktop/scene_renderer.h"
#include "desktop/sdl_session.h"
#include "desktop/startup_paths.h"
#include "desktop/text/font_library.h"
#include "desktop/text/text_shaper.h"
#include "desktop/texture_cache.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_dump.h"
#include "backend/cloud_session.h"
#include "offers/house_adverts.h"
#include "platform/apple_sign_in_browser.h"
#include "platform/facebook_device_login.h"
#include "platform/adverts.h"
#include "platform/deep_links.h"
#include "platform/notifications_file.h"
#include "platform/platform_services.h"
#include "platform/prefs_store_sodium.h"
#include "platform/settings.h"
#include "platform/sound_player.h"
#include "platform/system_services.h"
#include "server/embedded_server.h"
#include "social/notification_banner.h"

namespace desktop {

namespace {

constexpr const char* kTag = "Desktop";
constexpr double kHeadlessStep = 1.0 / 60.0;

// Seconds on a clock that does not jump when the system time is changed; only the difference
// between two calls has a meaning.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A step of 0 means the real clock. --fixed-dt 0.1 gives 0.1 with or without a window; without the
// option a headless run gets 1/60 and a window 0. It reads options_, as the parameter has been
// moved from.
DesktopApp::DesktopApp(CommandLine options) : options_(std::move(options)) {
  fixedStep_ = options_.fixedDt > 0 ? options_.fixedDt : options_.headless ? kHeadlessStep : 0;
}

DesktopApp::~DesktopApp() {
  // There is no target when Start ended early, and no window to remember in a headless run. The
  // embedded server is a member and outlives this body, so requests sent while the services end
  // can still reach it.
  if (target_ && !target_->IsHeadless()) SaveWindowPlace(dataDir_, PlaceOf(target_->Window(), windowed_));
  running_.reset();             // no more links from other starts
  UninstallPlatformServices();  // while the runtime exists: analytics sends what has gathered
  runtime_.reset();             // then the game objects; they may still reach the desktop facilities
  UninstallFacilities();
}

// Returns the code it is given, so that a caller can report and leave in one statement.
int DesktopApp::Fail(int code, const std::string& message) {
  std::cerr << "lexicarta: " << message << "\n";
  return code;
}

// A script that states its edition runs in it; --lang may only say the same.
int DesktopApp::TakeScriptLanguage(std::string& language) {
  std::ifstream in(options_.script);
  if (options_.script.empty() || !in) return kExitOk;  // the runner reports a script it cannot read
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  // Three outcomes: nothing means a faulty statement and ends the start, an empty string means
  // that the script states no language, and anything else is the language it must run in.
  std::optional<std::string> stated = ScriptLanguage(text.str(), error);
  if (!stated) return Fail(kExitBadStart, options_.script + ": " + error);
  if (stated->empty()) return kExitOk;
  if (!language.empty() && language != *stated)
    return Fail(kExitBadStart, options_.script + " is written for --lang " + *stated + ", not " + language);
  // The caller's value is filled in here: a script for "en" started without --lang runs in "en",
  // while one for "he" started with --lang en has already been refused.
  language = *stated;
  return kExitOk;
}

// Reads the content folders' settings first, since they may name the data folder, then the data
// folder's own, and sets the command line's values last. The process's settings are replaced only
// at the very end, so a start that fails on the way leaves them as they were.
int DesktopApp::LoadSettings() {
  platform::Settings settings;  // built afresh, then it becomes the process's settings
  std::string error;
  for (const std::string& folder : contentFolders_)
    if (!settings.LoadFile(folder + "/settings.json", &error)) return Fail(kExitBadStart, error);
  // --data-dir comes first, then "dataDir" from the content settings, then the default folder.
  dataDir_ = !options_.dataDir.empty() ? options_.dataDir : settings.String("dataDir", DefaultDataFolder());
  // The bot's player would take the place of the one kept in the data folder.
  if (!options_.autoplay.empty() && options_.dataDir.empty()) dataDir_ = scratchData_.Path();
  std::error_code ec;
  // The result is not looked at, because create_directories also returns false for a folder that
  // already exists; the is_directory check below decides.
  std::filesystem::create_directories(dataDir_, ec);
  if (!std::filesystem::is_directory(dataDir_, ec))
    return Fail(kExitBadStart, "cannot make the data folder " + dataDir_);
  if (!settings.LoadFile(dataDir_ + "/settings.json", &error)) return Fail(kExitBadStart, error);
  std::string language = options_.language;
  if (int code = TakeScriptLanguage(language); code != kExitOk) return code;
  if (!language.empty()) settings.Set("language", language);
  // Only ever switches debug mode on: without --debug, what the settings files say stands.
  if (options_.debug) settings.Set("debugMode", "true");
  // Set after the data folder's settings are read, so that the setting names the folder really in
  // use.
  settings.Set("dataDir", dataDir_);
  // Read back from the merged settings, so a settings file can allow --autoplay just as --debug
  // does.
  debug_ = settings.Bool("debugMode");
  engine::SetDebugLogging(debug_);
  platform::Settings::Current() = settings;
  return kExitOk;
}

// Folders given with --content replace the search instead of adding to it, and one that is not a
// folder ends the start. It goes on into LoadSettings because the settings files lie in these
// folders; callers therefore have contentFolders_, dataDir_ and debug_ ready after one successful
// call.
int DesktopApp::FindContent() {
  contentFolders_ = options_.contentFolders.empty() ? FindContentFolders(ExecutableFolder()) : options_.contentFolders;
  std::error_code ec;
  for (const std::string& folder : contentFolders_)
    if (!std::filesystem::is_directory(folder, ec)) return Fail(kExitBadStart, "no content folder " + folder);
  if (contentFolders_.empty())
    return Fail(kExitBadStart, "cannot find the content folder (content/scenes/scenes.json) near " + ExecutableFolder() +
                                   "; give it with --content DIR");
  return LoadSettings();
}

// Works without a window, runtime or game. The folder is claimed before the question is asked, so
// a game already running on it is noticed before anything is deleted.
int DesktopApp::ClearData(std::istream& in, bool interactive) {
  if (int code = FindContent(); code != kExitOk) return code;
  if (!ClaimDataFolder()) return Fail(kExitFailed, "a game runs on " + dataDir_ + ": close it before clearing its data");
  if (!options_.assumeYes) {
    if (!interactive) return Fail(kExitBadStart, "--clear-data asks before it deletes; without a terminal add --yes");
    std::cout << "Delete the progress kept in " << dataDir_ << "? The copy in the cloud stays. [y/N] " << std::flush;
    std::string answer;
    std::getline(in, answer);
    // Anything but these three answers keeps the data, including an empty line and the end of the
    // input, which leaves the answer empty.
    if (answer != "y" && answer != "Y" && answer != "yes") {
      std::cout << "Nothing was deleted.\n";
      return kExitFailed;
    }
  }
  // The preferences store is the only service installed for this, and it is taken out again before
  // the result is looked at, so both outcomes leave none behind.
  platform::Prefs::Install(std::make_unique<platform::SodiumPrefsStore>(dataDir_));
  const bool cleared = lex::GameManager::ClearAllCache();
  platform::Prefs::Install(nullptr);
  if (!cleared) return Fail(kExitFailed, "the downloaded content in " + dataDir_ + " could not be removed");
  std::cout << "The progress kept in " << dataDir_ << " is deleted.\n";
  return kExitOk;
}

// The order matters: settings before the claim, which needs dataDir_; the draw target before the
// caches and renderers built on its SDL renderer; the runtime before input and services; and all
// of them before the game's first scene.
int DesktopApp::Start() {
  if (int code = FindContent(); code != kExitOk) return code;
  if (!options_.autoplay.empty() && !debug_) return Fail(kExitBadStart, "--autoplay needs debug mode (--debug)");
  // Handing over to a running game is a success, so the code is kExitOk; handedOver_ is what tells
  // Run that there is nothing to run.
  if (!ClaimDataFolder()) return kExitOk;

  sdl_ = std::make_unique<SdlSession>(!options_.headless);
  if (!sdl_->Ok()) return Fail(kExitFailed, sdl_->Error());
  std::string error;
  target_ = options_.headless ? DrawTarget::OpenHeadless(options_.width, options_.height, error)
                              : DrawTarget::OpenWindow(WindowPlaceAtStart(), "Lexicarta", error);
  if (!target_) return Fail(kExitFailed, error + (options_.headless ? "" : " (without a display, use --headless)"));

  fonts_ = std::make_shared<FontLibrary>();
  if (!fonts_->HasAnyFont()) engine::LogError(kTag, "no font found: texts will not show");
  shaper_ = std::make_shared<TextShaper>(fonts_);
  textures_ = std::make_unique<TextureCache>(target_->Renderer());
  texts_ = std::make_unique<TextRenderer>(target_->Renderer(), shaper_);
  engine::Vec2 pixels = target_->PixelSize();
  drawings_ = std::make_unique<DrawingCache>(target_->Renderer(),
                                             DrawingCache::BoundFor(static_cast<int>(pixels.x), static_cast<int>(pixels.y)));
  sceneRenderer_ = std::make_unique<SceneRenderer>(target_->Renderer(), *textures_, *texts_, *drawings_);

  // With a fixed step the runtime gets no clock, because RunFrame tells it how far to advance.
  // Both places must choose by the same test of fixedStep_.
  runtime_ = fixedStep_ > 0 ? std::make_unique<engine::Runtime>()
                            : std::make_unique<engine::Runtime>(std::make_unique<engine::SteadyClock>());
  runtime_->SetScreenSize(target_->PixelSize());
  runtime_->SetMeasurer(std::make_unique<ShapedTextMeasurer>(shaper_));
  input_ = std::make_unique<InputTranslator>(*runtime_, *target_);
  InstallFacilities();
  // Must come between its neighbours: it may write the embedded server's address into the
  // settings, and InstallPlatformServices reads it from there.
  StartBackend();
  InstallPlatformServices();

  lex::GameStartOptions start;
  start.contentFolders = contentFolders_;
  if (!lex::StartGame(*runtime_, start, &error)) return Fail(kExitBadStart, "cannot start the game: " + error);
  // Links are let in only once the game has started, this start's own link included.
  TakeLinks();
  lastFrameEnd_ = Now();
  return kExitOk;
}

// A kept place is used only without --size. The result also seeds windowed_, so there is a place
// to save even if the window is never moved.
WindowPlace DesktopApp::WindowPlaceAtStart() {
  WindowPlace place;
  if (std::optional<WindowPlace> kept = LoadWindowPlace(dataDir_); kept && !options_.sizeGiven) place = OnSomeDisplay(*kept);
  else place.width = options_.width, place.height = options_.height;
  windowed_ = place;
  return place;
}

// True keeps the event from the game's input. Repeats of a held key are turned away first, or
// holding F11 would switch back and forth; Return without Alt goes on to the game.
bool DesktopApp::HandleWindowKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_F2) {
    lex::OpenComfortPage();
    return true;
  }
  const bool altEnter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
  if (key != SDLK_F11 && !altEnter) return false;
  target_->ToggleFullScreen();
  return true;
}

// Only a handover stops the start. If the claim fails for another reason the game still runs, with
// a warning that later links will not arrive.
bool DesktopApp::ClaimDataFolder() {
  RunningGame::Claim claim = RunningGame::Claim::Failed;
  std::string error;
  running_ = RunningGame::ClaimFolder(dataDir_, options_.link, &claim, &error);
  if (claim == RunningGame::Claim::HandedOver) {
    std::cout << "lexicarta: a game already runs on " << dataDir_
              << (options_.link.empty() ? "" : "; it took the link") << "\n";
    handedOver_ = true;
    return false;
  }
  if (claim == RunningGame::Claim::Failed)
    engine::LogWarning(kTag, "links from later starts will not reach this game: " + error);
  return true;
}

void DesktopApp::TakeLinks() {
  if (!options_.link.empty()) platform::DeepLinks::Get().Deliver(options_.link);
  if (!running_) return;
  // Held weakly so that the listener does not keep the queue alive: a link that comes after the
  // queue has gone is dropped.
  std::weak_ptr<engine::MainThreadQueue> queue = runtime_->SharedQueue();
  running_->Listen([queue](const std::string& url) {
    std::shared_ptr<engine::MainThreadQueue> game = queue.lock();
    if (!game) return;
    // Posted to the game's queue instead of being handled inside the listener. The link is
    // captured by copy, because the reference may end with this call.
    if (url.empty()) game->Post([] { engine::LogInfo(kTag, "a second start came without a link"); });
    else game->Post([url] { platform::DeepLinks::Get().Deliver(url); });
  });
}

void DesktopApp::InstallFacilities() {
  bool headless = options_.headless;
  auto application = std::make_unique<DesktopApplication>(!headless);
  // Borrowed: the platform owns the object from the next line on, and this pointer serves to ask
  // it about quitting and the frame rate.
  application_ = application.get();
  platform::App::Install(std::move(application));
  if (!headless) platform::ClipboardService::Install(std::make_unique<SdlClipboard>());
  platform::Links::Install(std::make_unique<DesktopLinks>(headless));
  // Reads through target_, so it has to be uninstalled before the draw target goes.
  platform::Capture::Install(std::make_unique<FrameCapture>([this] { return target_->ReadFrame(); }));
  platform::Share::Install(std::make_unique<DesktopShareSheet>(dataDir_, headless));
  // Headless runs (tests, servers) stay silent rather than play through the machine's speakers.
  auto sound = std::make_unique<MixerSoundPlayer>(contentFolders_, !headless);
  sound_ = sound.get();
  platform::Sound::Install(std::move(sound));
  facilitiesInstalled_ = true;
}

// Undoes InstallFacilities in reverse order. The flag makes it do nothing after a start that ended
// before the facilities were installed, or on a second call.
void DesktopApp::UninstallFacilities() {
  if (!facilitiesInstalled_) return;
  platform::Sound::Install(nullptr);
  platform::Share::Install(nullptr);
  platform::Capture::Install(nullptr);
  platform::Links::Install(nullptr);
  platform::ClipboardService::Install(nullptr);
  platform::App::Install(nullptr);
  application_ = nullptr;
  facilitiesInstalled_ = false;
}

// A backend named in the settings is used as it is, and no server is started. Otherwise one starts
// on the "server" folder inside the data folder, and its address and keys go into the process's
// settings.
void DesktopApp::StartBackend() {
  platform::Settings& settings = platform::Settings::Current();
  if (!settings.String("backendUrl").empty()) {
    engine::LogInfo(kTag, "using the backend at " + settings.String("backendUrl"));
    return;
  }
  server::EmbeddedOptions options;
  options.dataDir = dataDir_ + "/server";
  // The last folder with a server-seed wins: if two content folders have one, the second is used.
  for (const std::string& folder : contentFolders_) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder + "/server-seed", ec)) options.seedDir = folder + "/server-seed";
  }
  std::string error;
  server_ = server::EmbeddedServer::Start(options, &error);
  // Not fatal: backendUrl stays empty and the start goes on.
  if (!server_) {
    engine::LogError(kTag, "the embedded backend did not start (" + error + "): the game runs offline");
    return;
  }
  settings.Set("backendUrl", server_->BaseUrl());
  settings.Set("webApiKey", server_->WebApiKey());
  settings.Set("storageBucket", server_->Bucket());
  settings.Set("linkDomain", server_->LinkDomain());
  engine::LogInfo(kTag, "the embedded backend serves at " + server_->BaseUrl());
}

// Runs after StartBackend, as serverUrl comes from the settings; it is empty when the embedded
// server did not start. The common services go in first, and adverts and the two sign-ins are
// added after them.
void DesktopApp::InstallPlatformServices() {
  const platform::Settings& settings = platform::Settings::Current();
  std::string serverUrl = settings.String("backendUrl");
  auto options = platform::ServiceOptions::From(settings, serverUrl, dataDir_);
  platform::FileNotificationScheduler& scheduler = platform::InstallPlatformServices(*runtime_, options);
  scheduler.onDelivered = [](const platform::PendingNotification& notification) {
    lex::NotificationBanner::Show(notification.content.title, notification.content.body);
  };
  platform::Adverts::Install(std::make_unique<lex::HouseAdvertProvider>(serverUrl, settings.String("language", "he")));
  platform::Facebook::Install(std::make_unique<platform::DeviceLoginFacebook>(
      *runtime_, platform::DeviceLoginFacebook::Options::From(settings)));
  platform::BrowserAppleSignIn::Options apple;
  apple.serverUrl = serverUrl;
  apple.enabled = settings.Bool("appleSignIn");
  apple.addCredential = lex::CloudSession::AddCredential;
  platform::AppleSignIn::Install(std::make_unique<platform::BrowserAppleSignIn>(*runtime_, apple));
  platformServicesInstalled_ = true;
}

// Reverse order of installing. It has to run while the runtime exists, since these services were
// built on it.
void DesktopApp::UninstallPlatformServices() {
  if (!platformServicesInstalled_) return;
  platform::AppleSignIn::Install(nullptr);
  platform::Facebook::Install(nullptr);
  platform::Adverts::Install(nullptr);
  platform::UninstallPlatformServices();
  platformServicesInstalled_ = false;
}

// Two sources: the window was closed, or the game asked to quit through the platform's
// application, which is null until the facilities are installed.
bool DesktopApp::QuitRequested() const { return quit_ || (application_ && application_->QuitRequested()); }

// Empties the event queue before each frame. Window events are dealt with here, window keys next,
// and the input translator gets what is left. A headless run reads no events, so it can be asked
// to quit only through the application.
void DesktopApp::PumpEvents() {
  if (options_.headless) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      quit_ = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MOVED:
          // The old place is passed in as well, because windowed_ has to stay the last place
          // outside full screen.
          windowed_ = PlaceOf(target_->Window(), windowed_);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          windowed_ = PlaceOf(target_->Window(), windowed_);
          std::string error;
          // The target is refreshed before its size is read; the runtime and the drawing cache's
          // bound then follow that new size. A failed refresh is logged and the game goes on.
          if (!target_->Refresh(error)) engine::LogError(kTag, error);
          engine::Vec2 pixels = target_->PixelSize();
          runtime_->SetScreenSize(pixels);
          drawings_->SetMaxBytes(DrawingCache::BoundFor(static_cast<int>(pixels.x), static_cast<int>(pixels.y)));
          break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
          target_->Repaint();  // uncovered while nothing changed: the kept frame again
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          platform::App::Get().onPause.Invoke(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          platform::App::Get().onPause.Invoke(false);
          break;
        default:
          break;
      }
    } else if (!HandleWindowKey(event)) {
      input_->Handle(event);
    }
  }
  input_->FollowFocus();
}

void DesktopApp::Draw() {
  // Nothing changed: the picture on the screen stays, and nothing is presented.
  if (!sceneRenderer_->Prepare(*runtime_, target_->NeedsRedraw())) return;
  target_->BeginFrame();
  sceneRenderer_->Draw(*runtime_);
  target_->EndFrame();
}

void DesktopApp::Pace() {
  if (options_.headless) return;
  // Vsync usually paces the window; this keeps a hidden window or a software renderer from
  // spinning faster than the game's frame rate.
  int fps = application_ ? application_->TargetFrameRate() : 60;
  double frame = fps > 0 ? 1.0 / fps : 0;
  double wait = lastFrameEnd_ + frame - Now();
  if (wait > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  lastFrameEnd_ = Now();
}

void DesktopApp::RunFrame() {
  PumpEvents();
  auto draw = [this] { Draw(); };
  // A fixed step is game time, while Pace still holds a window to real time: --fixed-dt 0.1 at 60
  // frames a second plays up to 6 seconds of game in each real one.
  if (fixedStep_ > 0) runtime_->AdvanceFrame(fixedStep_, draw);
  else runtime_->RunFrame(draw);
  Pace();
}

bool DesktopApp::SaveScreenshot(const std::string& path, std::string& error) {
  SDL_Surface* frame = target_->ReadFrame();
  if (!frame) {
    error = "no frame has been drawn yet";
    return false;
  }
  std::vector<unsigned char> png = EncodePng(frame);
  // The surface from ReadFrame is freed here, before the encoding is checked, so that the failing
  // path frees it too.
  SDL_FreeSurface(frame);
  if (png.empty()) {
    error = "cannot encode the frame as PNG";
    return false;
  }
  return WriteFile(path, png, error);
}

TextCacheStats DesktopApp::TextStats() const { return texts_ ? texts_->Stats() : TextCacheStats{}; }

// All zeros before Start has built the renderers. sceneRenderer_ is built after the caches and the
// text renderer, so testing it alone covers them.
FrontEndFigures DesktopApp::Figures() const {
  FrontEndFigures figures;
  if (!sceneRenderer_) return figures;
  figures.frames = sceneRenderer_->Figures();
  figures.drawItems = sceneRenderer_->LastItemCount();
  figures.pictures = textures_->Count();
  figures.pictureBytes = textures_->Bytes();
  figures.drawingBytes = drawings_->Bytes();
  figures.text = texts_->Stats();
  return figures;
}

void DesktopApp::SetRedrawEveryFrame(bool redraw) {
  if (sceneRenderer_) sceneRenderer_->SetRedrawEveryFrame(redraw);
}

// Runs after a failed script or bot run as well, so their last frame and scene can still be saved.
// A file that cannot be written turns the code into kExitFailed; success leaves an earlier failure
// standing.
int DesktopApp::Finish(int code) {
  std::string error;
  if (!options_.screenshot.empty()) {
    if (SaveScreenshot(options_.screenshot, error)) std::cout << "screenshot: " << options_.screenshot << "\n";
    else code = Fail(kExitFailed, "screenshot: " + error);
  }
  if (!options_.dumpScene.empty() && !engine::WriteSceneDump(*runtime_, options_.dumpScene, &error))
    code = Fail(kExitFailed, "scene dump: " + error);
  return code;
}

int DesktopApp::RunAutoplay() {
  autoplay::AutoplayResult result = autoplay::Autoplay(*this, options_.autoplay, std::cout);
  if (result.AllFinished()) return kExitOk;
  // Levels that cannot be read are bad input; levels that cannot be finished are what the bot found.
  return Fail(result.error.empty() ? kExitFailed : kExitBadStart, autoplay::FailureMessage(result));
}

// A failed script skips the bot, but not the frames of --frames or the files in Finish.
int DesktopApp::Run() {
  if (int code = Start(); code != kExitOk || handedOver_) return code;
  int code = kExitOk;
  if (!options_.script.empty()) {
    ScriptRunner runner(*this, options_.script);
    std::string failure = runner.RunFile(options_.script);
    if (!failure.empty()) code = Fail(kExitFailed, failure);
  }
  if (!options_.autoplay.empty() && code == kExitOk) code = RunAutoplay();
  // With a script, --frames 30 adds 30 frames after it, and 0 adds none. Without --frames, a
  // script or bot run ends by itself, and only a plain start goes on until quit.
  if (options_.frames >= 0) {
    for (int i = 0; i < options_.frames && !QuitRequested(); ++i) RunFrame();
  } else if (options_.script.empty() && options_.autoplay.empty()) {
    while (!QuitRequested()) RunFrame();
  }
  return Finish(code);
}

}  // namespace desktop
