// The levels the autoplay bot plays: every level of the edition's shipped bundle, or the level
// sources of a folder (as docs/editor.md describes them), sorted into the map, daily and VIP lists
// the way the catalogue sorts a bundle, and put in play order.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/level_catalogue.h"

namespace lex {
class LevelBundle;
}

namespace desktop::autoplay {

enum class LevelList { Map, Daily, VIP };
// "map", "daily" or "vip".
const char* ListName(LevelList list);
// For the bot's reports: "1 drag", "2 drags".
std::string Counted(int count, const char* one, const char* many);

struct LevelToPlay {
  LevelList list = LevelList::Map;
  int number = 0;  // one-based, within its list
  lex::LevelPtr level;
};

// Every level of the catalogue: the map levels in map order, then the daily and the VIP levels.
std::vector<LevelToPlay> PlayOrder(const lex::LevelCatalogue& catalogue);

// The level sources of a folder, in the order its levels.json lists them (the files it does not
// list are left out, as the bundle leaves them out), or by name without one (numbers by value:
// Level_2 before Level_10). Pictures are not drawn: the levels play without them. Nothing, with
// `error`, when the folder holds no level, a file does not read as one, two share a name or the
// order lists a level that is not there.
std::optional<lex::LevelCatalogue> ReadLevelFolder(const std::filesystem::path& folder, std::string& error);

// The edition's bundle as the build packs it for the embedded server; nothing, with `error`,
// when it is missing or does not open.
std::shared_ptr<lex::LevelBundle> OpenShippedBundle(std::string& error);

}  // namespace desktop::autoplay
