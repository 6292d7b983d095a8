#pragma once
// Debug hooks of the map, for scripts that play headless (`call NAME ARGS` in debug mode):
//   show_map                    opens the map screen once the level content is in and builds it
//                               (for a player made with create_player, without the start-up)
//   set_upgrades ISLAND LEVEL   every item of the island at that level (0 to 3), saved
//   view_map ISLAND|vip|Y       the camera over an island's middle, the laboratory, or a height
//   set_vip FLOOR               the player has the VIP right, with that VIP floor (one-based) next
//   show_welcome ISLAND         the welcome dialog of an island, as on first reaching it
namespace lex {

void RegisterMapDebugHooks();

}  // namespace lex
