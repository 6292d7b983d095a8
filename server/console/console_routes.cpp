// The console's HTTP face (pages, assets, sign-in, operations, CSV export) and the command
// line's (/v1/admin/<operation>). Player tokens and the operator key open nothing under
// /console/: the console knows only its own session cookie.
#include "server/app/routes.h"
#include "server/auth/secret_files.h"
#include "server/console/console.h"
#include "server/console/console_assets.h"
#include "server/console/console_session.h"
#include "server/console/operations.h"

namespace server::console {

namespace {

// Whatever is not listed here is blocked by `default-src 'none'`. Inline script and inline style
// are blocked too, so the pages have to load both as files from the server's own origin.
constexpr const char* kSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// HandleConsole calls this before any of its returns, so redirects, errors, API answers and CSV
// files carry the headers as well as the pages.
void Harden(Response& response) {
  response.AddHeader("Content-Security-Policy", kSecurityPolicy);
  response.AddHeader("X-Content-Type-Options", "nosniff");
  response.AddHeader("X-Frame-Options", "DENY");
  response.AddHeader("Referrer-Policy", "no-referrer");
}

// The tag is a hash of the asset's bytes, so it changes exactly when the content does. The
// If-None-Match header must equal the quoted tag as a whole; any other value gets the full body.
void SendAsset(const Request& request, Response& response, const Asset& asset, const char* cacheControl) {
  std::string etag = "\"" + HashHex(std::string(reinterpret_cast<const char*>(asset.data), asset.size)) + "\"";
  response.AddHeader("Cache-Control", cacheControl);
  response.AddHeader("ETag", etag);
  // Both headers are already added at this point, so a 304 repeats the caching rule and the tag
  // without the body.
  if (request.Header("if-none-match") == etag) {
    response.status = 304;
    response.body.clear();
    return;
  }
  response.status = 200;
  response.contentType = asset.contentType;
  response.body.assign(reinterpret_cast<const char*>(asset.data), asset.size);
}

void SendResult(Response& response, const OperationResult& result) { response.Json(result.status, result.body.dump()); }

// A JSON body holds the parameters; any other body is an upload, with the parameters as JSON in
// the query value "params".
bool ReadInput(const Request& request, Response& response, OperationInput* input) {
  // A missing content type counts as JSON. The test is on the prefix, so "application/json;
  // charset=utf-8" passes too.
  const std::string& type = request.Header("content-type");
  bool isJson = type.empty() || type.rfind("application/json", 0) == 0;
  std::string params = isJson ? request.body : request.Query("params");
  if (!isJson) input->payload = request.body;
  // No parameters is not an error here: `input->params` stays untouched and the operation itself
  // decides what it requires.
  if (params.empty()) return true;
  // With exceptions off, malformed text gives a discarded value instead of a throw. On false the
  // 400 is already in `response`, so callers just return.
  input->params = json::parse(params, nullptr, false);
  if (input->params.is_discarded() || !input->params.is_object()) {
    response.Error(400, "Invalid parameters: expected a JSON object");
    return false;
  }
  return true;
}

// A browser names the page a request comes from; one from elsewhere is refused.
bool SameOrigin(const Request& request) {
  // A request without an Origin header passes, as from a client that is not a browser. Both
  // schemes are accepted because TLS may end at a proxy in front of this server; the port, when
  // there is one, has to match the Host header.
  const std::string& origin = request.Header("origin");
  if (origin.empty()) return true;
  const std::string& host = request.Header("host");
  return origin == "http://" + host || origin == "https://" + host;
}

void HandleSignIn(ServerContext& context, const Request& request, Response& response) {
  json body = json::parse(request.body, nullptr, false);
  // The object test has to come first, since `value` throws on anything that is not an object. It
  // also catches a body that failed to parse.
  if (!body.is_object() || !body.value("key", json()).is_string()) return response.Error(400, "Give the operator key");
  std::string name = body.value("name", json()).is_string() ? body["name"].get<std::string>() : "";
  // A name that is absent, not a string, empty or made of spaces alone ends up here as npos and is
  // refused before the key is looked at.
  if (name.find_first_not_of(' ') == std::string::npos || name.size() > 60)
    return response.Error(400, "Give your name (at most 60 characters): the audit log records it");
  int status = 0;
  std::string error;
  auto token = SignIn(context, request, body["key"].get<std::string>(), name, &status, &error);
  if (!token) return response.Error(status, error);
  response.AddHeader("Set-Cookie", SessionCookie(request, *token));
  response.Json(200, json{{"signedIn", true}, {"name", name}}.dump());
}

// The order of the checks is the access rule: sign-in needs no session, everything after it does,
// and the two GET routes come before the CSRF check. A route that changes anything belongs below
// that check.
void HandleApi(ServerContext& context, const Request& request, Response& response, const std::string& rest) {
  if (rest == "signin") {
    if (request.method != "POST") return MethodNotAllowed(response);
    if (!SameOrigin(request)) return Deny(response);
    return HandleSignIn(context, request, response);
  }
  auto session = FindSession(context, request);
  if (!session) return response.Error(401, "Sign in to the console");
  // This is where a page gets the CSRF token that its later POSTs return in X-CSRF-Token; script
  // cannot read the HttpOnly cookie.
  if (rest == "session" && request.method == "GET")
    return response.Json(200, json{{"name", session->name}, {"csrf", session->csrf}, {"expiresAt", session->expiresAt}}.dump());
  if (rest.rfind("export/", 0) == 0 && request.method == "GET") {
    // "export/" is 7 characters long, so "export/daily.csv" gives "daily.csv" and then "daily".
    // The suffix is optional.
    std::string chart = rest.substr(7);
    if (chart.size() > 4 && chart.compare(chart.size() - 4, 4, ".csv") == 0) chart.resize(chart.size() - 4);
    json params{{"chart", chart}, {"csv", true}};
    // The value goes on as the query's text, not as a number.
    if (request.HasQuery("days")) params["days"] = request.Query("days");
    // The export runs the operation under the session's name, with `csv` set. A 200 answer must
    // hold the table as a string under "csv"; any other status is passed on as JSON.
    OperationResult result = RunOperation(context, Actor{session->name, "console"}, "stats.chart", OperationInput{params, ""});
    if (result.status != 200) return SendResult(response, result);
    response.status = 200;
    response.contentType = "text/csv; charset=utf-8";
    response.body = result.body["csv"].get<std::string>();
    response.AddHeader("Content-Disposition", "attachment; filename=\"lexicarta-" + chart + ".csv\"");
    return;
  }
  if (request.method != "POST") return MethodNotAllowed(response);
  // A session record without a CSRF token is refused outright, because a missing header would
  // otherwise equal the empty token.
  if (!SameOrigin(request) || session->csrf.empty() || !SecretEquals(request.Header("x-csrf-token"), session->csrf))
    return response.Error(403, "Missing or wrong CSRF token: reload the console");
  // Sign-out sits behind the CSRF check so that another site cannot end an operator's session. The
  // record goes first, then the empty cookie clears the browser's copy.
  if (rest == "signout") {
    SignOut(context, request);
    response.AddHeader("Set-Cookie", SessionCookie(request, ""));
    return response.Json(200, R"({"signedIn":false})");
  }
  if (rest.rfind("op/", 0) != 0) return NotFound(response);
  OperationInput input;
  if (!ReadInput(request, response, &input)) return;
  // Skipping the 3 characters of "op/" turns "op/players.block" into the operation name
  // "players.block".
  SendResult(response, RunOperation(context, Actor{session->name, "console"}, rest.substr(3), input));
}

}  // namespace

void HandleConsole(ServerContext& context, const Request& request, Response& response) {
  Harden(response);
  const std::string& path = request.path;
  if (path == "/console") {
    response.status = 301;
    response.AddHeader("Location", "/console/");
    return;
  }
  // The API branch comes before the GET-only test below because its operations arrive by POST. Its
  // answers hold session and player data, so they must not be cached.
  if (path.rfind("/console/api/", 0) == 0) {
    response.AddHeader("Cache-Control", "no-store");
    return HandleApi(context, request, response, path.substr(13));
  }
  if (request.method != "GET") return MethodNotAllowed(response);
  if (path == "/console/") {
    // One address shows two pages, chosen by the session, so it is sent with no-store: a cached
    // copy could show the sign-in page after signing in. Both names must be among the built-in
    // assets, since the result is dereferenced directly.
    bool signedIn = FindSession(context, request).has_value();
    return SendAsset(request, response, *FindAsset(signedIn ? "console.html" : "signin.html"), "no-store");
  }
  // Assets need no session, as the sign-in page has to load its own before there is one. After the
  // hour of caching, the ETag lets the browser renew its copy with a 304.
  const Asset* asset = path.rfind("/console/assets/", 0) == 0 ? FindAsset(path.substr(16)) : nullptr;
  if (!asset) return NotFound(response);
  SendAsset(request, response, *asset, "public, max-age=3600");
}

void HandleAdminOperation(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  if (!context.Identify(request).admin) return Deny(response);
  OperationInput input;
  if (!ReadInput(request, response, &input)) return;
  // The header only labels the audit entry and grants nothing; access was decided by Identify
  // above. Without it the entry says "operator key", and a longer name is cut to 60.
  std::string who = request.Header("x-lexicarta-operator");
  Actor actor{who.empty() ? "operator key" : who.substr(0, 60), "cli"};
  SendResult(response, RunOperation(context, actor, request.path.substr(10), input));
}

// A path and child here must match what an operation queries: audit.list orders ConsoleAudit by
// "Time". A new ordered query on another child needs its own entry.
std::vector<IndexDef> ConsoleIndexes() {
  return {{{"Users"}, "Username"},
          {{"Reports"}, "Time"},
          {{"ConsoleAudit"}, "Time"},
          {{"RewardLinks"}, "Created"},
          {{"RewardRedemptions", "$code"}, "Time"}};
}

}  // namespace server::console
