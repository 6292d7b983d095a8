// What the social subsystem asks of the layers above it, answered here where both ends are
// known: the outward links, update dialog and restart of the start-up (GameManager), the
// Facebook link (AuthController) and the level boards (LevelAPI); and the options dialog's
// Comfort page (ComfortPage). The map's island of the player (PathCreator) is filled here when
// the map lands.
#pragma once

namespace lex {

void WireSocialHooks();
// The options dialog on its Comfort page (F2 on the desktop).
void OpenComfortPage();

}  // namespace lex
