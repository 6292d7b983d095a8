// Bringing the game up on a runtime: content folders, settings, the game's component kinds and
// the first scene. The desktop front end (and the tests) call this; everything after it is
// driven by the scenes' own components.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace lex {

struct GameStartOptions {
  std::vector<std::string> contentFolders;  // searched in order (source content, generated content)
  std::string firstScene;                   // empty: the first scene of the build order
};

// False and `error` when the content cannot be read or the first scene does not load.
bool StartGame(engine::Runtime& runtime, const GameStartOptions& options, std::string* error);

}  // namespace lex
