// The lexicarta command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct CommandLine {
  bool headless = false;
  int frames = -1;              // run this many frames, then stop; -1: until quit (or the script's end)
  double fixedDt = 0;           // seconds per frame; 0: the real clock (headless runs default to 1/60)
  std::string screenshot;       // written after the last frame
  std::string dumpScene;        // written after the last frame
  std::string dataDir;
  std::string language;         // "he" or "en"; empty: the setting
  std::string script;
  std::string autoplay;         // "all" or a folder of level sources: the bot plays them (debug mode)
  bool debug = false;
  std::vector<std::string> contentFolders;  // replaces the folders found next to the executable
  int width = 540, height = 1170;
  bool sizeGiven = false;       // --size: the window opens at this size, not where it was left
  std::string link;             // a link that opens the game ("lexicarta://…", or one of our link domain)
  bool help = false;
  bool clearData = false;  // wipe the local data of the data folder, then stop
  bool assumeYes = false;  // --yes: no confirmation asked
};

// Parses argv; nothing and `error` for an unknown option or a bad value.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);
std::string UsageText();

}  // namespace desktop
