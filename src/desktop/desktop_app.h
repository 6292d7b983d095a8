// The desktop front end of the game: start-up (settings, data folder, the embedded backend,
// the game's first scene), the frame loop over a window or headless, drawing, input, the
// platform facilities of the desktop, and the end-of-run screenshot and scene dump.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/mixer_sound_player.h"
#include "desktop/scene_renderer.h"
#include "desktop/script_runner.h"
#include "desktop/startup_paths.h"
#include "desktop/text/text_renderer.h"
#include "desktop/window_place.h"

namespace engine {
class Runtime;
}
namespace server {
class EmbeddedServer;
}

namespace desktop {

class SdlSession;
class DrawTarget;
class FontLibrary;
class TextShaper;
class TextureCache;
class DrawingCache;
class InputTranslator;
class DesktopApplication;
class RunningGame;

// Exit codes of the lexicarta command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;       // a script failed, or something broke while running
inline constexpr int kExitBadStart = 2;     // bad options, missing content, a scene that does not load

// What the front end drew and holds, for benchmarks.
struct FrontEndFigures {
  DrawFigures frames;
  size_t drawItems = 0;                    // of the last drawn frame
  size_t pictures = 0, pictureBytes = 0;   // decoded sprite pictures
  size_t drawingBytes = 0;                 // drawings cached at their drawn size
  TextCacheStats text;
};

class DesktopApp : public FrameDriver {
 public:
  explicit DesktopApp(CommandLine options);
  ~DesktopApp() override;
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Start-up, the frames, the end-of-run files; the process's exit code.
  int Run();
  // Start-up alone: kExitOk, or the exit code after printing why it cannot start.
  int Start();
  // --clear-data: deletes the data folder's local data after asking on `in` (unless --yes);
  // the exit code.
  int ClearData(std::istream& in, bool interactive);

  engine::Runtime& GameRuntime() override { return *runtime_; }
  void RunFrame() override;
  double FixedStep() const override { return fixedStep_; }
  bool SaveScreenshot(const std::string& path, std::string& error) override;
  bool DebugMode() const override { return debug_; }
  std::vector<std::string> TakeSoundsPlayed() override { return sound_ ? sound_->TakePlayed() : std::vector<std::string>{}; }
  bool QuitRequested() const override;

  TextCacheStats TextStats() const;
  FrontEndFigures Figures() const;
  // Draws every frame, also when nothing changed (benchmarks measure drawing this way).
  void SetRedrawEveryFrame(bool redraw);
  const std::vector<std::string>& ContentFolders() const { return contentFolders_; }

 private:
  int Fail(int code, const std::string& message);
  int FindContent();
  int LoadSettings();
  int TakeScriptLanguage(std::string& language);
  void InstallFacilities();
  void UninstallFacilities();
  void StartBackend();
  // Web requests, preferences, device id, connectivity, notifications, analytics and adverts.
  void InstallPlatformServices();
  void UninstallPlatformServices();
  // One game per data folder: false when another game took this start (its link included).
  bool ClaimDataFolder();
  void TakeLinks();
  void PumpEvents();
  // Where the window opens: --size, else where the player left it, else the default size.
  WindowPlace WindowPlaceAtStart();
  // F11 and Alt+Enter fill the screen or leave it; true when the event was one of them.
  bool HandleWindowKey(const SDL_Event& event);
  void Draw();
  void Pace();
  // The bot over the levels of --autoplay; the exit code.
  int RunAutoplay();
  int Finish(int code);

  // Declared first, so it goes last: the embedded server keeps its data in it until the end.
  ScratchFolder scratchData_;
  CommandLine options_;
  std::vector<std::string> contentFolders_;
  std::string dataDir_;
  bool debug_ = false;
  double fixedStep_ = 0;
  bool quit_ = false;
  bool handedOver_ = false;  // another game on the data folder took this start's link
  double lastFrameEnd_ = 0;
  WindowPlace windowed_;  // the window's last place while it did not fill the screen

  // Declared in the order they are built; torn down in reverse (runtime first).
  std::unique_ptr<SdlSession> sdl_;
  std::shared_ptr<FontLibrary> fonts_;
  std::shared_ptr<TextShaper> shaper_;
  std::unique_ptr<DrawTarget> target_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextRenderer> texts_;
  std::unique_ptr<DrawingCache> drawings_;
  std::unique_ptr<SceneRenderer> sceneRenderer_;
  std::unique_ptr<server::EmbeddedServer> server_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<RunningGame> running_;  // stops taking links before the runtime goes
  std::unique_ptr<InputTranslator> input_;
  DesktopApplication* application_ = nullptr;  // installed as the platform's application
  MixerSoundPlayer* sound_ = nullptr;           // installed as the platform's sound player
  bool facilitiesInstalled_ = false;
  bool platformServicesInstalled_ = false;
};

}  // namespace desktop
