// Figures of the desktop front end, headless (SDL's software renderer):
// - start-up: from the process's start (and from main) to the first drawn frame;
// - memory: resident set size after 300 frames;
// - CPU time of the main thread per frame of the main scene at 540x1170 and 1080x1920, and of
//   a busy board-like scene (100 letter tiles, word slots, HUD texts) at the same sizes;
// - the text cache's hit rate over those frames.
// Run the release build: build/release/bench/desktop_bench
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/desktop_app.h"
#include "desktop/startup_paths.h"
#include "engine/log.h"

namespace {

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

long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return 0;
}

std::filesystem::path TempRoot() {
  return std::filesystem::temp_directory_path() / ("lexicarta-bench-" + std::to_string(getpid()));
}

std::string TempFolder(const std::string& name) {
  auto path = TempRoot() / name;
  std::filesystem::create_directories(path);
  return path.string();
}

desktop::CommandLine Options(std::vector<std::string> content, const std::string& data, int width, int height) {
  desktop::CommandLine options;
  options.headless = true;
  options.contentFolders = std::move(content);
  options.dataDir = data;
  options.width = width;
  options.height = height;
  return options;
}

// A scene shaped like a board screen: HUD texts, a kind title, word slots and a 10x10 grid.
std::string BusyBoardFolder() {
  std::string folder = TempFolder("board");
  std::filesystem::create_directories(folder + "/scenes");
  std::ofstream(folder + "/scenes/scenes.json") << R"({"scenes": ["Board"]})";
  std::string letters = "אבגדהוזחטיכלמנסעפצקרשת";
  std::ostringstream tiles;
  for (int i = 0; i < 100; ++i) {
    std::string letter = std::string(letters.begin() + (i % 22) * 2, letters.begin() + (i % 22) * 2 + 2);
    tiles << (i ? "," : "") << R"({"name": "tile)" << i << R"(", "rect": {"anchor": [0, 1], "position": [)"
          << 60 + (i % 10) * 96 << ", " << -60 - (i / 10) * 96
          << R"(], "size": [88, 88]}, "components": [{"type": "Image", "color": "#FFFFFF"}, {"type": "Text", "text": ")"
          << letter << R"(", "fontSize": 54, "bold": true, "color": "#4F8BA8", "rightToLeft": true}]})";
  }
  std::ostringstream slots;
  for (int i = 0; i < 12; ++i)
    slots << (i ? "," : "") << R"({"name": "slot)" << i << R"(", "rect": {"anchor": [0.5, 0.62], "position": [)"
          << -330 + (i % 4) * 220 << ", " << -(i / 4) * 80
          << R"(], "size": [200, 64]}, "components": [{"type": "Image", "color": "#1F4257"}, {"type": "Text", "text": "מילה )"
          << i + 1 << R"(", "fontSize": 40, "rightToLeft": true}]})";
  std::ofstream(folder + "/scenes/Board.json") << R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "backgroundColor": "#183241"}]},
    {"name": "C", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "coins", "rect": {"anchor": [0.85, 0.96], "size": [260, 90]}, "components": [{"type": "Image", "color": "#1F4257"}, {"type": "Text", "text": "1,250 🪙", "fontSize": 52, "bold": true}]},
      {"name": "title", "rect": {"anchor": [0.5, 0.9], "size": [900, 100]}, "components": [{"type": "Text", "text": "רמה 12 · פתגם", "fontSize": 68, "bold": true, "rightToLeft": true, "gradientTop": "#FFF3A0", "gradientBottom": "#F2A900"}]},
      {"name": "clue", "rect": {"anchor": [0.5, 0.78], "size": [960, 200]}, "components": [{"type": "Text", "text": "מי שמתמיד מגיע רחוק, ומי שממהר מגיע ראשון לקו הסיום של 3 מרוצים", "fontSize": 46, "rightToLeft": true}]},
      )" + slots.str() + R"(,
      {"name": "grid", "rect": {"anchor": [0.5, 0.25], "size": [1020, 1020]}, "components": [{"type": "Image", "color": "#1F4257"}, {"type": "Mask"}], "children": [)" +
                                                   tiles.str() + R"(]}
    ]}]})";
  return folder;
}

struct FrameFigures {
  double cpuMsPerFrame = 0;
  desktop::TextCacheStats text;
};

FrameFigures MeasureFrames(const std::vector<std::string>& content, int width, int height, int warmup, int frames) {
  desktop::DesktopApp app(Options(content, TempFolder("data-" + std::to_string(width)), width, height));
  FrameFigures figures;
  if (app.Start() != desktop::kExitOk) return figures;
  for (int i = 0; i < warmup; ++i) app.RunFrame();
  double start = ThreadCpuSeconds();
  for (int i = 0; i < frames; ++i) app.RunFrame();
  figures.cpuMsPerFrame = (ThreadCpuSeconds() - start) * 1000 / frames;
  figures.text = app.TextStats();
  return figures;
}

}  // namespace

int main() {
  double mainStart = SteadyNow();
  double processAge = SecondsSinceProcessStart();
  engine::SetLogSink([](engine::LogLevel level, std::string_view tag, std::string_view message) {
    if (level == engine::LogLevel::Error) std::fprintf(stderr, "[%.*s] %.*s\n", int(tag.size()), tag.data(), int(message.size()), message.data());
  });
  std::vector<std::string> content = {LEXICARTA_CONTENT_DIR, LEXICARTA_GENERATED_DIR};

  {
    desktop::DesktopApp app(Options(content, TempFolder("data-start"), 540, 1170));
    if (app.Start() != desktop::kExitOk) return 1;
    app.RunFrame();
    double firstFrame = SteadyNow() - mainStart;
    std::printf("start-up to the first drawn frame: %.1f ms from the process start, %.1f ms from main\n",
                (processAge + firstFrame) * 1000, firstFrame * 1000);
    for (int i = 1; i < 300; ++i) app.RunFrame();
    std::printf("resident memory after 300 frames: %.1f MB (peak %.1f MB)\n", StatusKilobytes("VmRSS:") / 1024.0,
                StatusKilobytes("VmHWM:") / 1024.0);
  }

  std::string board = BusyBoardFolder();
  for (auto [width, height] : {std::pair{540, 1170}, std::pair{1080, 1920}}) {
    // The main scene once the intro is over (6 s of frames), then 300 measured frames.
    FrameFigures main = MeasureFrames(content, width, height, 360, 300);
    std::printf("main scene %dx%d: %.2f ms CPU per frame; text cache hit rate %.1f%% (%lld hits, %lld misses)\n",
                width, height, main.cpuMsPerFrame, main.text.HitRate() * 100, main.text.hits, main.text.misses);
    FrameFigures busy = MeasureFrames({board}, width, height, 10, 300);
    std::printf("busy board scene %dx%d: %.2f ms CPU per frame; text cache hit rate %.1f%% (%zu textures, %.1f MB)\n",
                width, height, busy.cpuMsPerFrame, busy.text.HitRate() * 100, busy.text.entries,
                busy.text.bytes / 1048576.0);
  }
  std::error_code ec;
  std::filesystem::remove_all(TempRoot(), ec);
  return 0;
}
