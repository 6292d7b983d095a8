#include "screens/window_memory.h"

#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "screens/bench_scenes.h"
#include "desktop/desktop_app.h"

namespace bench {

namespace {

// The game's own memory in a window (all it holds but the GL driver and the code of shared
// libraries) must stay under this.
constexpr double kOwnBudgetMb = 80;

struct MappedKilobytes {
  long mesa = 0;       // Mesa's libraries (the GL driver, gallium, LLVM)
  long libraries = 0;  // the code of every other shared library (SDL, the C++ library, HarfBuzz ...)
  long fonts = 0;      // the mapped font files
};

bool IsMesaLibrary(const std::string& path) {
  for (const char* part : {"/dri/", "gallium", "libLLVM", "mesa", "libGLX", "libGL.so", "libglapi", "libEGL"})
    if (path.find(part) != std::string::npos) return true;
  return false;
}

bool IsFont(const std::string& path) {
  for (const char* suffix : {".ttf", ".otf", ".ttc"})
    if (path.size() > 4 && path.compare(path.size() - 4, 4, suffix) == 0) return true;
  return false;
}

// Resident kilobytes of the mappings of Mesa's libraries and of font files, from /proc/self/smaps.
MappedKilobytes ResidentMappings() {
  MappedKilobytes result;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, path;
  while (std::getline(smaps, line)) {
    if (line.rfind("Rss:", 0) == 0) {
      long kb = std::atol(line.c_str() + 4);
      if (IsMesaLibrary(path)) result.mesa += kb;
      else if (IsFont(path)) result.fonts += kb;
      else if (path.find(".so") != std::string::npos) result.libraries += kb;
    } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
               line.find(':') > line.find(' ')) {
      // A mapping's header: "start-end perms offset dev inode [path]".
      std::istringstream fields(line);
      std::string skip;
      for (int i = 0; i < 5; ++i) fields >> skip;
      path.clear();
      fields >> path;
    }
  }
  return result;
}

struct ChildFigures {
  long rss = 0, peak = 0, mesa = 0, libraries = 0, fonts = 0;  // kilobytes
  double pictures = 0, drawings = 0, texts = 0;                // megabytes
  double cpuMsPerFrame = 0;                                    // every frame drawn
  bool Read(const std::string& line) {
    return std::sscanf(line.c_str(), "window-memory %ld %ld %ld %ld %ld %lf %lf %lf %lf", &rss, &peak, &mesa, &libraries,
                       &fonts, &pictures, &drawings, &texts, &cpuMsPerFrame) == 9;
  }
  // Everything the process holds but the code of shared libraries: its heap (scene, textures,
  // caches, the embedded server), stacks and mapped fonts.
  double OwnMb() const { return (rss - mesa - libraries) / 1024.0; }
};

std::string RunChild(const std::string& benchmarkPath, const std::string& renderer, const std::string& size,
                     ChildFigures& figures) {
  std::string command = "'" + benchmarkPath + "' --window-child " + renderer + " --size " + size + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot start " + command;
  std::string output, figuresLine;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    output += buffer;
    if (std::strncmp(buffer, "window-memory ", 14) == 0) figuresLine = buffer;
  }
  int status = pclose(pipe);
  if (status != 0 || !figures.Read(figuresLine))
    return "the " + renderer + " window at " + size + " did not measure:\n" + output;
  return "";
}

void PrintChild(const char* title, const ChildFigures& f) {
  std::printf("  %s: resident %.1f MB (peak %.1f MB): Mesa's libraries %.1f MB, other libraries' code %.1f MB, the "
              "game's own %.1f MB (fonts %.1f MB, pictures %.1f MB, drawings at their size %.1f MB, texts %.1f MB); "
              "%.2f ms of the process's CPU per drawn frame\n",
              title, f.rss / 1024.0, f.peak / 1024.0, f.mesa / 1024.0, f.libraries / 1024.0, f.OwnMb(), f.fonts / 1024.0,
              f.pictures, f.drawings, f.texts, f.cpuMsPerFrame);
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return 0;
}

std::string RunWindowChild(const std::string& renderer, desktop::CommandLine options) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer.c_str());
  // Without this SDL shows a software window through a GL texture, which loads Mesa after all.
  if (renderer == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  options.headless = false;
  options.fixedDt = 1.0 / 60;
  desktop::DesktopApp app(options);
  if (app.Start() != desktop::kExitOk) return "the game did not start in a window";
  const BenchScene& board = BenchSceneNamed("proverb-gold");
  if (std::string why = board.setUp(app); !why.empty()) return "scene " + board.name + " did not show: " + why;
  for (int i = 0; i < 300; ++i) app.RunFrame();
  // The whole process's CPU: a GL driver draws on threads of its own.
  app.SetRedrawEveryFrame(true);
  double start = ProcessCpuSeconds();
  for (int i = 0; i < 120; ++i) app.RunFrame();
  double cpuMs = (ProcessCpuSeconds() - start) * 1000 / 120;
  desktop::FrontEndFigures figures = app.Figures();
  MappedKilobytes mapped = ResidentMappings();
  std::printf("window-memory %ld %ld %ld %ld %ld %.2f %.2f %.2f %.2f\n", StatusKilobytes("VmRSS:"),
              StatusKilobytes("VmHWM:"), mapped.mesa, mapped.libraries, mapped.fonts, figures.pictureBytes / 1048576.0,
              figures.drawingBytes / 1048576.0, figures.text.bytes / 1048576.0, cpuMs);
  return "";
}

std::string PrintWindowMemory(const std::string& benchmarkPath, const std::vector<std::pair<int, int>>& sizes) {
  if (!std::getenv("DISPLAY")) {
    std::printf("\nwindow memory: skipped, no display (run the benchmark under xvfb-run -a -s \"-screen 0 1200x2000x24\")\n");
    return "";
  }
  for (auto [width, height] : sizes) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    ChildFigures gl, software;
    if (std::string why = RunChild(benchmarkPath, "opengl", size, gl); !why.empty()) return why;
    if (std::string why = RunChild(benchmarkPath, "software", size, software); !why.empty()) return why;
    std::printf("\nwindow memory, the board of map level 24 at %s after 300 frames:\n", size.c_str());
    PrintChild("GL renderer (Mesa)", gl);
    PrintChild("software renderer (no Mesa)", software);
    // Without Mesa nothing of the driver's is left in the game's own part.
    double own = software.OwnMb();
    std::printf("  the Mesa driver's part: %.1f MB; the game's own memory: %.1f MB of its %.0f MB budget: %s\n",
                (gl.rss - software.rss) / 1024.0, own, kOwnBudgetMb, own <= kOwnBudgetMb ? "within" : "OVER BUDGET");
  }
  return "";
}

}  // namespace bench
