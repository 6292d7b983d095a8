/*
 * Picks the handler for each request by its path and turns failures into HTTP answers.
 * HandleRequest calls Route, which tries the paths from top to bottom and stops at the first
 * match. An exception thrown on the way is caught in HandleRequest, while work that answers later,
 * such as a database write, brings its exception to AnswerFailure. Both ask the store's
 * NoteFailure whether the failure means the database is unavailable. The small answer helpers and
 * ParseBody are shared with the handlers.
 */
#include <string>

#include "server/app/routes.h"
#include "server/auth/token_service.h"
#include "server/console/console.h"
#include "server/db/bounded_json.h"
#include "server/http/server_log.h"

namespace server {

namespace {
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& suffix) {
  // The length test comes first because the subtraction is unsigned and would wrap around for a
  // text shorter than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

void Deny(Response& response) { response.Error(401, "Permission denied"); }

void AnswerUnavailable(Response& response) {
  // Clears whatever a handler had already filled in; the header must be added after this or it
  // would be lost.
  response = Response{};
  response.Error(503, "Database unavailable, try again shortly");
  response.AddHeader("Retry-After", "1");
}

void AnswerFailure(ServerContext& context, const std::string& label, std::exception_ptr error, Response& response) {
  response = Response{};
  try {
    // Rethrowing lets the handlers below sort the failure by type, so `error` must not be null. A
    // DbError keeps its own status and skips both NoteFailure and the log.
    std::rethrow_exception(error);
  } catch (const DbError& e) {
    response.Error(e.Status(), e.what());
  } catch (const std::exception& e) {
    if (context.store->NoteFailure(e)) return AnswerUnavailable(response);
    LogLine("http", "500 for " + label + ": " + e.what());
    response.Error(500, "Internal error");
  } catch (...) {
    LogLine("http", "500 for " + label + ": an unknown exception");
    response.Error(500, "Internal error");
  }
}
void NotFound(Response& response) { response.Error(404, "Not found"); }
void MethodNotAllowed(Response& response) { response.Error(405, "Method not allowed"); }

// On false the error answer is already in `response`, so the caller only has to return.
bool ParseBody(const Request& request, Response& response, json* out) {
  // One level more than the tree holds: a body that nests deeper can never be stored.
  switch (ParseBoundedJson(request.body, kMaxDepth + 1, out)) {
    case JsonProblem::kNone:
      return true;
    case JsonProblem::kTooDeep:
      response.Error(400, "Data too deep");
      return false;
    case JsonProblem::kSyntax:
      break;
  }
  response.Error(400, "Invalid JSON body");
  return false;
}

BodyPlan PlanBody(ServerContext& context, const Request& head) {
  // This prefix has to agree with the one that leads to HandleStorage in Route, or a body would be
  // planned for one handler and given to another.
  if (StartsWith(head.path, "/v0/b/")) return PlanStorageBody(context, head);
  return BodyPlan{};
}

static void Route(ServerContext& context, const Request& request, Response& response) {
  const std::string& path = request.path;
  if (path == "/healthz") {
    if (request.method != "GET") return MethodNotAllowed(response);
    if (context.store->Healthy())
      response.Json(200, R"({"status":"ok"})");
    else
      response.Json(503, R"({"status":"store unavailable"})");
    return;
  }
  if (path == "/app/api/time") {
    if (request.method != "GET") return MethodNotAllowed(response);
    response.status = 200;
    response.contentType = "text/plain";
    response.body = std::to_string(NowMillis());
    return;
  }
  // The exact path and the prefix with its slash are tested apart, so that /consoles does not
  // count as the console.
  if (path == "/console" || StartsWith(path, "/console/")) return console::HandleConsole(context, request, response);
  if (StartsWith(path, "/v1/admin/")) return console::HandleAdminOperation(context, request, response);
  if (path == "/v1/rewardLinks:redeem") return console::HandleRewardRedeem(context, request, response);
  if (path == "/v1/accounts:signUp") return HandleSignUp(context, request, response);
  if (path == "/v1/token") return HandleRefresh(context, request, response);
  if (path == "/v1/config") return HandleConfig(context, request, response);
  if (path == "/v1/identities:verifyFacebook" || StartsWith(path, "/v1/apple/"))
    return HandleIdentities(context, request, response);
  if (path == "/v1/shortLinks") return HandleShortLinkCreate(context, request, response);
  if (StartsWith(path, "/v1/shortLinks/")) return HandleShortLinkResolve(context, request, response);
  if (path == "/v1/invitations:accept") return HandleInvitationAccept(context, request, response);
  if (StartsWith(path, "/v1/push/")) return HandlePush(context, request, response);
  if (path == "/v1/events") return HandleEvents(context, request, response);
  if (StartsWith(path, "/v1/adverts/")) return HandleAdverts(context, request, response);
  if (StartsWith(path, "/v0/b/")) return HandleStorage(context, request, response);
  // HandleDatabase cuts off the last five characters without looking, relying on this test.
  // Earlier routes win: /v0/b/x.json goes to storage, while /healthz.json arrives here because
  // /healthz matches only exactly.
  if (EndsWith(path, ".json")) return HandleDatabase(context, request, response);
  if (path == "/") return HandleLinkLanding(context, request, response);
  // Tried after the fixed routes, so a short link cannot take over one of their paths; false means
  // that nothing was answered.
  if (HandleShortLinkFollow(context, request, response)) return;
  NotFound(response);
}

// While the database is away (a failover, a restart) every answer that needs it is 503 with a
// hint when to come back: a change is only ever acknowledged once it was committed.
void HandleRequest(ServerContext& context, const Request& request, Response& response) {
  try {
    Route(context, request, response);
  } catch (const std::exception& e) {
    // A failure the store does not recognise is passed on unchanged to the caller of
    // HandleRequest.
    if (!context.store->NoteFailure(e)) throw;
    AnswerUnavailable(response);
  }
}

}  // namespace server
