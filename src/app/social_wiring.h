// What the social subsystem asks of the layers above it, answered here where both ends are
// known: the level boards (LevelAPI). The start-up (GameManager), the accounts
// (AuthController) and the map (PathCreator) fill their hooks here as they land.
#pragma once

namespace lex {

void WireSocialHooks();

}  // namespace lex
