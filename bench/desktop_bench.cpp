// Figures of the desktop front end on SDL's software renderer, headless:
// - start-up to the first drawn frame, and resident memory after the first 300 frames (five
//   seconds of the studio intro; the screens' own figures follow);
// - for each screen of bench/screens/bench_scenes.cpp at 540x1170 and 1080x1920: how many of 120
//   frames of the settled screen are drawn when only changes are drawn (as the game runs), the
//   main thread's CPU per frame when every frame is drawn, and what the caches hold;
// - with a display (under xvfb-run): the memory of a window on the board, with the Mesa driver
//   (the GL renderer) and without it (SDL's software renderer), the game's own part against its
//   budget.
// A screen that does not show stops the run with its reason and exit code 1.
//
// Run the release build: build/release/bench/desktop_bench [--scene NAME]... [--size WxH]...
//   [--frames N] [--shots DIR] [--compare DIR] [--list]
// --shots writes DIR/<scene>-<size>.png of every settled screen; --compare compares those of this
// run with the ones a run before wrote into DIR, and fails beyond a small tolerance.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "screens/bench_scenes.h"
#include "desktop/desktop_app.h"
#include "desktop/drawing_cache.h"
#include "desktop/texture_cache.h"
#include "screens/picture_compare.h"
#include "screens/window_memory.h"
#include "engine/log.h"

namespace {

struct BenchOptions {
  std::vector<std::string> scenes;
  std::vector<std::pair<int, int>> sizes;
  int frames = 300;
  std::string shots, compare;
  bool list = false;
  std::string windowChild;  // the renderer of a window-memory child process
};

double SteadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds since this process started (to the kernel's clock tick, 10 ms on most machines).
double SecondsSinceProcessStart() {
  std::ifstream statFile("/proc/self/stat"), uptimeFile("/proc/uptime");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  double uptime = 0;
  uptimeFile >> uptime;
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {}
  return uptime - std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::filesystem::path TempRoot() {
  return std::filesystem::temp_directory_path() / ("lexicarta-bench-" + std::to_string(getpid()));
}

std::string TempFolder(const std::string& name) {
  auto path = TempRoot() / name;
  std::filesystem::create_directories(path);
  return path.string();
}

desktop::CommandLine AppOptions(const std::string& data, const std::string& language, int width, int height) {
  desktop::CommandLine options;
  options.headless = true;
  options.debug = true;  // the debug hooks reach the scenes
  options.language = language;
  options.contentFolders = {LEXICARTA_CONTENT_DIR, LEXICARTA_GENERATED_DIR};
  options.dataDir = data;
  options.width = width;
  options.height = height;
  return options;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "desktop_bench: %s\n", message.c_str());
  std::error_code ec;
  std::filesystem::remove_all(TempRoot(), ec);
  std::exit(1);
}

void StartUpFigures(double mainStart, double processAge) {
  desktop::DesktopApp app(AppOptions(TempFolder("data-start"), "he", 540, 1170));
  if (app.Start() != desktop::kExitOk) Fail("the game did not start");
  app.RunFrame();
  double firstFrame = SteadyNow() - mainStart;
  std::printf("start-up to the first drawn frame: %.1f ms from the process start, %.1f ms from main\n",
              (processAge + firstFrame) * 1000, firstFrame * 1000);
  for (int i = 1; i < 300; ++i) app.RunFrame();
  std::printf("resident memory after the first 300 frames (five seconds of the studio intro), "
              "Hebrew edition at 540x1170: %.1f MB (peak %.1f MB)\n\n", bench::StatusKilobytes("VmRSS:") / 1024.0,
              bench::StatusKilobytes("VmHWM:") / 1024.0);
}

std::string ShotPath(const std::string& folder, const bench::BenchScene& scene, int width, int height) {
  return folder + "/" + scene.name + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
}

void SaveShot(desktop::DesktopApp& app, const std::string& path) {
  std::string error;
  if (!app.SaveScreenshot(path, error)) Fail("cannot save " + path + ": " + error);
}

struct IdleFigures {
  long long drawn = 0;
  double cpuMsPerFrame = 0;
};

// Frames of the settled screen drawn when only changes are drawn, and what all frames cost.
IdleFigures OnlyChanges(desktop::DesktopApp& app, int frames) {
  app.SetRedrawEveryFrame(false);
  long long before = app.Figures().frames.framesDrawn;
  double start = ThreadCpuSeconds();
  for (int i = 0; i < frames; ++i) app.RunFrame();
  return {app.Figures().frames.framesDrawn - before, (ThreadCpuSeconds() - start) * 1000 / frames};
}

double CpuMsPerDrawnFrame(desktop::DesktopApp& app, int frames) {
  app.SetRedrawEveryFrame(true);
  for (int i = 0; i < 30; ++i) app.RunFrame();
  double start = ThreadCpuSeconds();
  for (int i = 0; i < frames; ++i) app.RunFrame();
  return (ThreadCpuSeconds() - start) * 1000 / frames;
}

void PrintComparison(const bench::BenchScene& scene, const std::string& before, const std::string& after, bool& allWithin) {
  bench::PictureDifference d = bench::ComparePictures(before, after);
  if (!d.comparable) Fail("cannot compare " + scene.name + ": " + d.error);
  allWithin = allWithin && d.WithinTolerance();
  std::printf("  against %s: %.3f%% of the pixels differ visibly, mean step %.3f, largest %d: %s\n", before.c_str(),
              d.VisibleShare() * 100, d.meanStep, d.largestStep, d.WithinTolerance() ? "the same" : "CHANGED");
}

void MeasureScene(const bench::BenchScene& scene, int width, int height, const BenchOptions& options, bool& allWithin) {
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  desktop::DesktopApp app(AppOptions(TempFolder("data-" + scene.name + "-" + size), scene.language, width, height));
  if (app.Start() != desktop::kExitOk) Fail("the game did not start for " + scene.name);
  if (std::string why = scene.setUp(app); !why.empty()) Fail("scene " + scene.name + " did not show: " + why);
  std::printf("%s %s: %s\n", scene.name.c_str(), size.c_str(), scene.shows.c_str());
  IdleFigures idle = OnlyChanges(app, 120);
  std::printf("  drawing only changes: %lld of 120 frames drawn%s, %.2f ms CPU per frame\n", idle.drawn,
              scene.settles ? "" : " (it changes by design)", idle.cpuMsPerFrame);
  std::string shot = ShotPath(options.shots.empty() ? TempFolder("shots") : options.shots, scene, width, height);
  SaveShot(app, shot);
  if (!options.compare.empty()) PrintComparison(scene, ShotPath(options.compare, scene, width, height), shot, allWithin);
  double cpu = CpuMsPerDrawnFrame(app, options.frames);
  desktop::FrontEndFigures f = app.Figures();
  std::printf("  drawing every frame: %.2f ms CPU per frame (%d frames, %zu draw items)\n", cpu, options.frames, f.drawItems);
  std::printf("  held: pictures %zu, %.1f MB; drawings at their size %.1f MB; texts %zu, %.1f MB (%.1f%% hits)\n",
              f.pictures, f.pictureBytes / 1048576.0, f.drawingBytes / 1048576.0, f.text.entries, f.text.bytes / 1048576.0,
              f.text.HitRate() * 100);
}

void PrintBounds() {
  std::printf("\ncache bounds: pictures %.0f MB, texts %.0f MB, drawings at their size %.0f MB at 540x1170 and %.0f MB "
              "at 1080x1920\n",
              desktop::TextureCache::kDefaultMaxBytes / 1048576.0, desktop::TextRenderer::kMaxBytes / 1048576.0,
              desktop::DrawingCache::BoundFor(540, 1170) / 1048576.0, desktop::DrawingCache::BoundFor(1080, 1920) / 1048576.0);
}

bool ParseSize(const std::string& text, std::pair<int, int>& size) {
  return std::sscanf(text.c_str(), "%dx%d", &size.first, &size.second) == 2 && size.first > 0 && size.second > 0;
}

BenchOptions ParseOptions(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    bool hasValue = i + 1 < argc;
    std::pair<int, int> size;
    if (option == "--list") options.list = true;
    else if (option == "--scene" && hasValue) options.scenes.push_back(argv[++i]);
    else if (option == "--size" && hasValue && ParseSize(argv[i + 1], size)) options.sizes.push_back(size), ++i;
    else if (option == "--frames" && hasValue && std::atoi(argv[i + 1]) > 0) options.frames = std::atoi(argv[++i]);
    else if (option == "--shots" && hasValue) options.shots = argv[++i];
    else if (option == "--compare" && hasValue) options.compare = argv[++i];
    else if (option == "--window-child" && hasValue) options.windowChild = argv[++i];
    else Fail("unknown option or bad value: " + option);
  }
  if (options.sizes.empty()) options.sizes = {{540, 1170}, {1080, 1920}};
  return options;
}

std::vector<const bench::BenchScene*> ChosenScenes(const BenchOptions& options) {
  std::vector<const bench::BenchScene*> chosen;
  for (const bench::BenchScene& scene : bench::BenchScenes())
    if (options.scenes.empty() || std::find(options.scenes.begin(), options.scenes.end(), scene.name) != options.scenes.end())
      chosen.push_back(&scene);
  for (const std::string& name : options.scenes)
    if (std::none_of(chosen.begin(), chosen.end(), [&](const bench::BenchScene* s) { return s->name == name; }))
      Fail("no scene \"" + name + "\" (--list names them)");
  return chosen;
}

}  // namespace

int main(int argc, char** argv) {
  double mainStart = SteadyNow();
  double processAge = SecondsSinceProcessStart();
  engine::SetLogSink([](engine::LogLevel level, std::string_view tag, std::string_view message) {
    if (level == engine::LogLevel::Error) std::fprintf(stderr, "[%.*s] %.*s\n", int(tag.size()), tag.data(), int(message.size()), message.data());
  });
  BenchOptions options = ParseOptions(argc, argv);
  bench::RegisterBenchHooks();
  if (!options.windowChild.empty()) {
    auto [width, height] = options.sizes.front();
    std::string why = bench::RunWindowChild(options.windowChild, AppOptions(TempFolder("data-window"), "he", width, height));
    if (!why.empty()) Fail(why);
    return 0;
  }
  if (options.list) {
    for (const bench::BenchScene& scene : bench::BenchScenes()) std::printf("%-18s %s\n", scene.name.c_str(), scene.shows.c_str());
    return 0;
  }
  if (!options.shots.empty()) std::filesystem::create_directories(options.shots);
  std::vector<const bench::BenchScene*> scenes = ChosenScenes(options);
  StartUpFigures(mainStart, processAge);
  bool allWithin = true;
  for (auto [width, height] : options.sizes)
    for (const bench::BenchScene* scene : scenes) MeasureScene(*scene, width, height, options, allWithin);
  PrintBounds();
  if (std::string why = bench::PrintWindowMemory(argv[0], options.sizes); !why.empty()) Fail(why);
  std::error_code ec;
  std::filesystem::remove_all(TempRoot(), ec);
  if (!allWithin) Fail("a screen looks different from the pictures in " + options.compare);
  return 0;
}
