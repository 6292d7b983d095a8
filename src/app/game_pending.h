#pragma once
// Calls from the start-up into parts that other subsystems are still building: the
// invitation-link handler. Each logs that it is not built yet; each goes once its class lands.
#include <string>
#include <vector>

namespace lex::game_pending {

// DynamicLinkController
void StartURLHandler();

// Every call above, in order, for tests to read.
std::vector<std::string>& Calls();

}  // namespace lex::game_pending
