// lexicarta-artgen: the build-time picture and sound generator.
//   lexicarta-artgen emoji TEXT SIZE OUT.png
//   lexicarta-artgen card [--ltr] TEXT OUT.png
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/artgen/picture_render.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: lexicarta-artgen emoji TEXT SIZE OUT.png\n"
               "       lexicarta-artgen card [--ltr] TEXT OUT.png\n");
  return 2;
}

int WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) {
    std::fprintf(stderr, "lexicarta-artgen: nothing was drawn for %s\n", path.c_str());
    return 1;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "lexicarta-artgen: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string command = args[0];
  if (command == "emoji" && args.size() == 4) {
    return WriteFile(args[3], artgen::RenderEmojiPicture(args[1], std::atoi(args[2].c_str())));
  }
  if (command == "card" && (args.size() == 3 || (args.size() == 4 && args[1] == "--ltr"))) {
    artgen::CardStyle style;
    style.rightToLeft = args.size() == 3;
    return WriteFile(args.back(), artgen::RenderTextCard(args[args.size() - 2], style));
  }
  return Usage();
}
