// Autoplay: the bot that plays levels to their end through the real board, as a player's hand
// would (`lexicarta --autoplay DIR|all`, and the script command `autoplay DIR|all`, both in debug
// mode). It waits for the game to start, takes the levels (DIR: the level sources of a folder,
// which take the catalogue's place; all: every level of the edition the game holds, or else of
// its shipped bundle), plays them with a fresh player from the first map level on (map levels in
// map order, then the daily and the VIP levels) and prints one line per level as it goes and a
// summary at the end. See docs/autoplay.md.
#pragma once

#include <iosfwd>
#include <string>

namespace desktop {
class FrameDriver;
}

namespace desktop::autoplay {

struct AutoplayResult {
  int levels = 0;
  int unfinished = 0;
  // Why nothing could be played: the folder does not read, the game did not start. Empty
  // otherwise.
  std::string error;

  bool AllFinished() const { return error.empty() && unfinished == 0; }
};

// `target` is "all" or a folder of level sources.
AutoplayResult Autoplay(FrameDriver& driver, const std::string& target, std::ostream& out);

// The message a failed run ends with: the error, or how many levels were not finished.
std::string FailureMessage(const AutoplayResult& result);

}  // namespace desktop::autoplay
