/*
 * Sends messages to the engine's info log under the "game" tag.
 */
#include "ui/game_behaviour.h"

#include "engine/log.h"

namespace lex {

void GameBehaviour::Debugy(std::string_view message) { engine::LogInfo("game", message); }

}  // namespace lex
