#pragma once
// Calls from the board and its dialogs into parts that sit above the puzzle: the start-up's debug
// switch, read here from the setting it comes from.
namespace lex::board_pending {

// GameManager.isDebugMode: the "debugMode" setting.
bool IsDebugMode();

}  // namespace lex::board_pending
