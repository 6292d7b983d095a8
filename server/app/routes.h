// Handlers of the protocol's endpoints, one group per file; HandleRequest picks one.
#pragma once

#include "server/app/server_context.h"

namespace server {

void HandleDatabase(ServerContext& context, const Request& request, Response& response);
void HandleSignUp(ServerContext& context, const Request& request, Response& response);
void HandleRefresh(ServerContext& context, const Request& request, Response& response);
void HandleConfig(ServerContext& context, const Request& request, Response& response);
void HandleStorage(ServerContext& context, const Request& request, Response& response);
void HandleShortLinkCreate(ServerContext& context, const Request& request, Response& response);
// False when the path is not a short link code.
bool HandleShortLinkFollow(ServerContext& context, const Request& request, Response& response);
// GET /v1/shortLinks/<code>: the long link of a code.
void HandleShortLinkResolve(ServerContext& context, const Request& request, Response& response);
// GET /?<query> on the link domain: the page that opens the game with that query.
void HandleLinkLanding(ServerContext& context, const Request& request, Response& response);
void HandleInvitationAccept(ServerContext& context, const Request& request, Response& response);
void HandlePush(ServerContext& context, const Request& request, Response& response);
void HandleEvents(ServerContext& context, const Request& request, Response& response);
void HandleAdverts(ServerContext& context, const Request& request, Response& response);
// Where the body of a request goes, from its head: operator uploads to a file, the rest to memory.
BodyPlan PlanBody(ServerContext& context, const Request& head);
BodyPlan PlanStorageBody(ServerContext& context, const Request& head);
// Facebook and Apple identities checked and recorded for the caller's account.
void HandleIdentities(ServerContext& context, const Request& request, Response& response);

// Shared answers.
void Deny(Response& response);
void NotFound(Response& response);
void MethodNotAllowed(Response& response);
// 503 with a hint when to come back: the database is away (a failover, a restart).
void AnswerUnavailable(Response& response);
// The answer to an exception that came out of work done for a request (`label`: its method
// and path): a database refusal's own status, 503 while the database is away, otherwise 500,
// logged with its cause.
void AnswerFailure(ServerContext& context, const std::string& label, std::exception_ptr error, Response& response);
// Parses the body as JSON; answers 400 and returns false when it is not.
bool ParseBody(const Request& request, Response& response, json* out);

}  // namespace server
