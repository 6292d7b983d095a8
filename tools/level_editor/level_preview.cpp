// lexicarta-editor level preview FILE --out PNG [--size WxH] [--game PATH]: the level drawn as the board shows
// it, without packing the edition. The editor stays free of the board and the renderer: it packs
// the one level into a bundle of its own and lets the game, run headless, open it and take the
// picture.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "puzzle/level_bundle.h"
#include "puzzle/text_file.h"
#include "tools/level_editor/bundle_packer.h"
#include "tools/level_editor/command_args.h"
#include "tools/level_editor/editor_commands.h"

extern char** environ;

namespace lex::editor {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPreviewUsage = "level preview FILE --out PNG [--size WxH] [--game PATH]";

// The game's own steps: sign a player in past the tutorial, open map level 1 (the previewed
// level), let its start banner go, take the picture.
constexpr const char* kPreviewScript =
    "until AuthCanvas active\n"
    "until IntroCanvas/intro missing 8\n"
    "call create_player Previewer 100 41\n"
    "call load_level map 1\n"
    "until BoardCanvas/board/BoardSafe/board_container/letters_container active 5\n"
    "until DialogCanvas/loading_dialog missing 8\n"
    "wait 6\n"
    "screenshot preview.png\n";

// A scratch folder, removed with everything in it when the preview is done.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "lexicarta_preview_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  fs::path path;
};

// The game next to this editor in the build tree (build/<preset>/src/lexicarta).
fs::path DefaultGame() {
  std::error_code ignored;
  const fs::path editor = fs::read_symlink("/proc/self/exe", ignored);
  return editor.parent_path().parent_path().parent_path() / "src" / "lexicarta";
}

// The content folders the game finds for itself: the source content/ at or above its folder, and
// the build's generated/ beside it.
std::vector<fs::path> GameContentFolders(const fs::path& game) {
  std::vector<fs::path> folders;
  std::error_code ignored;
  for (fs::path at = game.parent_path(); !at.empty(); at = at.parent_path()) {
    if (fs::is_regular_file(at / "content" / "scenes" / "scenes.json", ignored)) {
      folders.push_back(at / "content");
      break;
    }
    if (at == at.parent_path()) break;
  }
  const fs::path generated = game.parent_path().parent_path() / "generated";
  if (fs::is_directory(generated, ignored)) folders.push_back(generated);
  return folders;
}

// Packs the level alone as map level 1 of its edition's bundle, where the game looks for the
// bundle the build packed.
bool PackPreviewBundle(const fs::path& file, LevelSource source, const fs::path& content, std::string& error) {
  source.level.isDailyLevel = false;
  source.level.isVIP = false;
  LevelFolder folder;
  folder.directory = file.parent_path();
  folder.levels.push_back({file, std::move(source)});
  const fs::path bundles = content / "server-seed" / "storage" / "AssetBundles";
  std::error_code problem;
  fs::create_directories(bundles, problem);
  const int languageId = folder.levels.front().source.level.isEnglish ? 2 : 1;
  const fs::path bundle = bundles / BundleName(languageId, false);
  std::vector<std::string> errors;
  if (!PackLevelFolder(folder, bundle, errors)) {
    for (const std::string& each : errors) error += (error.empty() ? "" : "\n") + each;
    return false;
  }
  fs::copy_file(bundle, bundles / BundleName(languageId, true), fs::copy_options::overwrite_existing, problem);
  if (problem) error = "cannot copy " + bundle.string() + ": " + problem.message();
  return !problem;
}

// Runs the game with `arguments` in `folder`, its output into game.log there; the exit code.
int RunGame(const fs::path& game, const std::vector<std::string>& arguments, const fs::path& folder) {
  std::vector<std::string> words{game.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (folder / "game.log").string();
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  const int spawned = posix_spawn(&child, game.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game's own error lines ("lexicarta: ..."), for a preview that failed.
std::string GameErrors(const fs::path& folder) {
  std::ifstream log(folder / "game.log");
  std::string line;
  std::string errors;
  while (std::getline(log, line)) {
    if (line.rfind("lexicarta: ", 0) == 0) errors += line + "\n";
  }
  return errors;
}

// "WxH" in pixels, each from 100 to 4000; nothing otherwise.
std::optional<std::string> PixelSize(const std::string& text) {
  const auto separator = text.find('x');
  if (separator == std::string::npos) return std::nullopt;
  const bool valid = ParseWholeNumber(text.substr(0, separator), 100, 4000) && ParseWholeNumber(text.substr(separator + 1), 100, 4000);
  return valid ? std::optional<std::string>(text) : std::nullopt;
}

int TakePreview(const fs::path& file, LevelSource source, const fs::path& game, const std::string& size,
                const fs::path& out, std::ostream& err) {
  ScratchFolder scratch;
  if (scratch.path.empty()) return UsageError(err, "cannot make a scratch folder in " + fs::temp_directory_path().string(), kPreviewUsage);
  const bool isEnglish = source.level.isEnglish;
  std::string error;
  if (!PackPreviewBundle(file, std::move(source), scratch.path / "content", error)) {
    err << "lexicarta-editor: " << error << "\n";
    return kExitFailed;
  }
  if (!WriteFileAtomically(scratch.path / "preview.txt", kPreviewScript, error)) return UsageError(err, error, kPreviewUsage);
  // The scratch content comes first, so that its bundle is the one the game finds.
  std::vector<std::string> arguments{"--headless", "--debug", "--lang", isEnglish ? "en" : "he", "--size", size, "--data-dir",
                                     (scratch.path / "data").string(), "--script", "preview.txt",
                                     "--content", (scratch.path / "content").string()};
  for (const fs::path& folder : GameContentFolders(game)) arguments.insert(arguments.end(), {"--content", folder.string()});
  const int code = RunGame(game, arguments, scratch.path);
  const std::optional<std::string> png = code == 0 ? ReadTextFile(scratch.path / "preview.png", error) : std::nullopt;
  if (!png) {
    err << "lexicarta-editor: the game could not show the level (exit code " << code << ")\n" << GameErrors(scratch.path);
    return kExitFailed;
  }
  if (!WriteFileAtomically(out, *png, error)) return UsageError(err, error, kPreviewUsage);
  return kExitOk;
}

}  // namespace

int PreviewLevel(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> outFile = args.Option("out");
  const std::size_t options = 1 + (args.Option("game") ? 1 : 0) + (args.Option("size") ? 1 : 0);
  if (args.positional.size() != 2 || !outFile || !args.flags.empty() || args.options.size() != options) {
    return UsageError(err, "level preview takes FILE, --out PNG and maybe --size WxH and --game PATH", kPreviewUsage);
  }
  const std::optional<std::string> size = PixelSize(args.Option("size").value_or("540x1170"));
  if (!size) return UsageError(err, "--size is WxH in pixels, each from 100 to 4000", kPreviewUsage);
  const fs::path game = args.Option("game").value_or(DefaultGame().string());
  std::error_code ignored;
  if (!fs::is_regular_file(game, ignored)) {
    return UsageError(err, "cannot find the game at " + game.string() + "; give it with --game PATH", kPreviewUsage);
  }
  const fs::path outFolder = fs::absolute(*outFile).parent_path();
  if (!fs::is_directory(outFolder, ignored)) {
    return UsageError(err, "cannot write " + *outFile + ": there is no folder " + outFolder.string(), kPreviewUsage);
  }
  const fs::path file = args.positional[1];
  std::string error;
  std::optional<LevelSource> source = ReadLevelSource(file, error);
  if (!source) return UsageError(err, error, kPreviewUsage);
  const int code =
      TakePreview(fs::absolute(file), std::move(*source), fs::absolute(game), *size, fs::absolute(*outFile), err);
  if (code == kExitOk) out << "previewed " << file.string() << " into " << *outFile << "\n";
  return code;
}

}  // namespace lex::editor
