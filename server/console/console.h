// The operator console and the operator operations behind it. `lexicarta-server serve` answers
// the console's pages and API under /console/ (an operator signs in with the operator key and
// works through a session cookie), the operator command line's operations under /v1/admin/
// (with the operator key), and the players' redemption of reward links. Both operator faces run
// the same operations (operations.h), and every change they make is audited.
#pragma once

#include <vector>

#include "server/app/server_context.h"

namespace server::console {

// GET /console/..., POST /console/api/...: pages, assets, sign-in and the operations.
void HandleConsole(ServerContext& context, const Request& request, Response& response);
// POST /v1/admin/<operation> with the operator key.
void HandleAdminOperation(ServerContext& context, const Request& request, Response& response);
// POST /v1/rewardLinks:redeem with a player token.
void HandleRewardRedeem(ServerContext& context, const Request& request, Response& response);

// Ordered queries the console needs beyond the rules' own indexes (players by name, reports
// and audit entries by time, reward links by creation).
std::vector<IndexDef> ConsoleIndexes();

}  // namespace server::console
