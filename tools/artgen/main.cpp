// lexicarta-artgen: the build-time picture and sound generator.
//   lexicarta-artgen pictures --recipes FILE --palette FILE --sources DIR --out DIR [--contact-sheet FILE]
//   lexicarta-artgen sounds --manifest FILE --recipes FILE --out DIR [--review FILE]
//   lexicarta-artgen emoji TEXT SIZE OUT.png
//   lexicarta-artgen card [--ltr] TEXT OUT.png
//   lexicarta-artgen sheet OUT.png PICTURE.png...   (a labelled contact sheet of PNG files)
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/artgen/contact_sheet.h"
#include "tools/artgen/file_io.h"
#include "tools/artgen/picture_render.h"
#include "tools/artgen/picture_set.h"
#include "tools/artgen/sound_set.h"

namespace {

// Gives the exit code 2, so a caller can return it directly; a failed build or write gives 1
// instead.
int Usage() {
  std::fprintf(stderr,
               "usage: lexicarta-artgen pictures --recipes FILE --palette FILE --sources DIR --out DIR"
               " [--contact-sheet FILE]\n"
               "       lexicarta-artgen sounds --manifest FILE --recipes FILE --out DIR [--review FILE]\n"
               "       lexicarta-artgen emoji TEXT SIZE OUT.png\n"
               "       lexicarta-artgen card [--ltr] TEXT OUT.png\n"
               "       lexicarta-artgen sheet OUT.png PICTURE.png...\n");
  return 2;
}

// "--name value" pairs after the command; false when one is malformed or not allowed.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& allowed,
                  std::map<std::string, std::string>& options) {
  // Index 0 is the command, so names stand at odd indexes with their values right after them. For
  // sounds --out DIR, index 1 stores DIR under "out". A name without a value is refused, a
  // repeated name keeps its last value, and a value is taken as it stands even when it begins with
  // dashes.
  for (size_t i = 1; i < args.size(); i += 2) {
    bool known = false;
    for (const auto& name : allowed) known = known || args[i] == "--" + name;
    if (!known || i + 1 >= args.size()) return false;
    options[args[i].substr(2)] = args[i + 1];
  }
  return true;
}

// The renderers report failure by returning no bytes, so empty input is an error here and leaves
// any existing file alone. The result is the exit code of the program.
int WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) {
    std::fprintf(stderr, "lexicarta-artgen: nothing was drawn for %s\n", path.c_str());
    return 1;
  }
  if (!artgen::WriteFileBytes(path, bytes)) {
    std::fprintf(stderr, "lexicarta-artgen: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int BuildPictures(const std::vector<std::string>& args) {
  std::map<std::string, std::string> options;
  if (!ParseOptions(args, {"recipes", "palette", "sources", "out", "contact-sheet"}, options)) return Usage();
  for (const char* required : {"recipes", "palette", "sources", "out"})
    if (!options.count(required)) return Usage();
  // Indexing a map with an absent name yields an empty string, so leaving out --contact-sheet
  // gives an empty path. The other four were checked just above.
  artgen::PictureSetPaths paths{options["recipes"], options["palette"], options["sources"], options["out"],
                                options["contact-sheet"]};
  std::string error;
  if (!artgen::BuildPictureSet(paths, error)) {
    std::fprintf(stderr, "lexicarta-artgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Works like BuildPictures; --review is the one option that may be left out, and it then reaches
// the sound build as an empty path.
int BuildSounds(const std::vector<std::string>& args) {
  std::map<std::string, std::string> options;
  if (!ParseOptions(args, {"manifest", "recipes", "out", "review"}, options)) return Usage();
  for (const char* required : {"manifest", "recipes", "out"})
    if (!options.count(required)) return Usage();
  artgen::SoundSetPaths paths{options["manifest"], options["recipes"], options["out"], options["review"]};
  std::string error;
  if (!artgen::BuildSoundSet(paths, error)) {
    std::fprintf(stderr, "lexicarta-artgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Chooses the command by its first argument. A wrong number of arguments for emoji, card or sheet
// matches no branch and falls through to the usage text at the end.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  if (command == "pictures") return BuildPictures(args);
  if (command == "sounds") return BuildSounds(args);
  if (command == "emoji" && args.size() == 4) {
    // atoi gives 0 for a size that is not a number, and DrawEmoji refuses 0, so such a call ends
    // with the "nothing was drawn" message.
    return WriteFile(args[3], artgen::RenderEmojiPicture(args[1], std::atoi(args[2].c_str())));
  }
  if (command == "card" && (args.size() == 3 || (args.size() == 4 && args[1] == "--ltr"))) {
    artgen::CardStyle style;
    // Without the flag there are three arguments and the card reads right to left. The flag only
    // pushes the others along, so text and file are taken from the end of the list.
    style.rightToLeft = args.size() == 3;
    return WriteFile(args.back(), artgen::RenderTextCard(args[args.size() - 2], style));
  }
  // The output comes before the pictures, which start at index 2, so three arguments are the least
  // that name one picture.
  if (command == "sheet" && args.size() >= 3) {
    std::string error;
    // Cells tall enough to read a phone screenshot's layout at a glance.
    if (!artgen::WriteFileContactSheet({args.begin() + 2, args.end()}, args[1], error, 360)) {
      std::fprintf(stderr, "lexicarta-artgen: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}
