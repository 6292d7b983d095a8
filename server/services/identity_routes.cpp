// Linked identities: a player shows a Facebook access token, or signs in with Apple through the
// browser (a one-time sign-in started by the player, answered by the provider on our callback
// route and collected by the player), and the identity the provider vouches for is recorded as
// verified for the player's account (VerifiedIdentities/<uid>). The default rules let a player
// write FbId / AppleId, and take over another record, only with an identity recorded there.
#include "server/app/routes.h"
#include "server/auth/identity_verifier.h"
#include "server/auth/secret_files.h"
#include "server/console/console_store.h"

namespace server {

namespace {

constexpr const char* kVerified = "VerifiedIdentities";
constexpr const char* kAppleSignIns = "AppleSignIns";
// Fifteen minutes, 900000 ms, counted from "Created". The callback and the collection both measure
// against it.
constexpr int64_t kAppleSignInMillis = 15 * 60 * 1000;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Gives "" when the caller has no auth object or no uid in it; the handlers below take that as a
// reason to deny.
std::string CallerUid(ServerContext& context, const Request& request) {
  Caller caller = context.Identify(request);
  return caller.auth.is_object() && caller.auth.contains("uid") ? caller.auth["uid"].get<std::string>() : "";
}

// The write path ends at the one field, so recording a Facebook id does not name the Apple id of
// the same player, and the other way round.
void Record(ServerContext& context, const std::string& uid, const char* field, const std::string& id) {
  console::WriteAsServer(context, {kVerified, uid}, [&](DataReader&, std::vector<WriteOp>& ops) {
    ops.push_back(WriteOp{{kVerified, uid, field}, id});
    return true;
  });
}

// The message goes into the HTML as it stands, without escaping. Callers here pass fixed
// sentences; text from a request or a provider would have to be escaped first.
void Page(Response& response, int status, const std::string& message) {
  response.status = status;
  response.contentType = "text/html; charset=utf-8";
  response.AddHeader("Cache-Control", "no-store");
  response.body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Lexicarta</title></head>"
                  "<body style=\"font-family:sans-serif;text-align:center;margin-top:20vh\"><h1>Lexicarta</h1><p>" +
                  message + "</p></body></html>";
}

void VerifyFacebook(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  const std::string uid = CallerUid(context, request);
  if (uid.empty()) return Deny(response);
  json body;
  if (!ParseBody(request, response, &body)) return;
  if (!body.is_object() || !body.contains("accessToken") || !body["accessToken"].is_string())
    return response.Error(400, "Invalid identity body: expected {\"accessToken\":\"...\"}");
  // The id that gets recorded comes from the verifier's answer. The request supplies just the
  // token, so a player cannot name an id directly.
  VerifiedIdentity identity = context.identities->CheckFacebookToken(body["accessToken"].get<std::string>());
  if (!identity.Ok()) return response.Error(403, identity.error);
  Record(context, uid, "FbId", identity.id);
  response.Json(200, json{{"provider", "facebook"}, {"id", identity.id}}.dump());
}

// A configured public URL wins over the link domain. The path added here must stay equal to the
// one HandleIdentities sends to AppleCallback, or the provider's answer finds no handler.
std::string CallbackAddress(ServerContext& context) {
  const std::string& publicUrl = context.identities->Providers().publicUrl;
  return (publicUrl.empty() ? context.settings.linkScheme + "://" + context.LinkDomain() : publicUrl) +
         "/v1/apple/callback";
}

// First step of three: it stores a pending record under a random state, AppleCallback fills in the
// outcome, and CollectAppleSignIn hands it to the player and removes it.
void StartAppleSignIn(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  const std::string uid = CallerUid(context, request);
  if (uid.empty()) return Deny(response);
  const IdentityProviders& providers = context.identities->Providers();
  if (providers.appleClientId.empty()) return response.Error(503, "Sign in with Apple is not set up");
  // The state is the record's key and travels through the browser; the nonce is kept in the record
  // and compared with the identity token later. HandleIdentities accepts a state of exactly 32
  // lowercase hex digits, so a change of length must be made there too.
  const std::string state = RandomHex(16), nonce = RandomHex(16);
  console::WriteAsServer(context, {kAppleSignIns, state}, [&](DataReader&, std::vector<WriteOp>& ops) {
    ops.push_back(WriteOp{{kAppleSignIns, state},
                          json{{"Uid", uid}, {"Nonce", nonce}, {"Created", NowMillis()}, {"Status", "pending"}}});
    return true;
  });
  // form_post makes the provider send its answer as a POST body, which is the one method
  // AppleCallback takes. Apple requires this mode when a name or email is asked for.
  const std::string address = providers.appleAuthorizeUrl + "?response_type=" + UrlEncode("code id_token") +
                              "&response_mode=form_post&scope=" + UrlEncode("name email") +
                              "&client_id=" + UrlEncode(providers.appleClientId) +
                              "&redirect_uri=" + UrlEncode(CallbackAddress(context)) + "&state=" + state +
                              "&nonce=" + nonce;
  response.Json(200, json{{"state", state}, {"authorizeUrl", address}}.dump());
}

// The given name of the provider's "user" form field (sent on the first sign-in only).
std::string GivenName(const std::string& userField) {
  // With exceptions turned off, bad or empty text parses to a discarded value, which is not an
  // object and so gives "".
  json user = json::parse(userField, nullptr, false);
  if (!user.is_object() || !user.contains("name") || !user["name"].is_object()) return "";
  return user["name"].value("firstName", "");
}

// The request comes from the player's browser without the player's credentials, so the state is
// what ties it to a sign-in. The outcome is only stored here; nothing is recorded as verified yet.
void AppleCallback(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  std::map<std::string, std::string> form = ParseQueryString(request.body);
  const std::string state = form["state"];
  // An empty state gives null without a database read and is refused below like an unknown one.
  json signIn = state.empty() ? json() : context.db->Get({kAppleSignIns, state});
  // Requiring "pending" means a state already answered is refused. A record without "Created"
  // counts as made at 0 and is therefore expired.
  if (!signIn.is_object() || signIn.value("Status", "") != "pending" ||
      NowMillis() - signIn.value("Created", int64_t{0}) > kAppleSignInMillis)
    return Page(response, 400, "This sign-in is unknown or has expired. Start it again from the game.");
  // Starts from a copy because the whole record is written back: the collection still needs its
  // "Uid" and "Created".
  json outcome = signIn;
  if (!form["error"].empty()) {
    outcome["Status"] = "failed";
    outcome["Error"] = "the sign-in was cancelled";
  } else {
    // The nonce comes from the stored record, not from the form, and the time is passed in
    // seconds.
    VerifiedIdentity identity =
        context.identities->CheckAppleToken(form["id_token"], signIn.value("Nonce", ""), NowMillis() / 1000);
    outcome["Status"] = identity.Ok() ? "done" : "failed";
    if (identity.Ok()) {
      outcome["UserId"] = identity.id;
      outcome["Email"] = identity.email;
      outcome["GivenName"] = GivenName(form["user"]);
    } else {
      outcome["Error"] = identity.error;
    }
  }
  console::WriteAsServer(context, {kAppleSignIns, state}, [&](DataReader&, std::vector<WriteOp>& ops) {
    ops.push_back(WriteOp{{kAppleSignIns, state}, outcome});
    return true;
  });
  if (outcome["Status"] == "done") Page(response, 200, "You are signed in. You can go back to the game now.");
  else Page(response, 400, "The sign-in did not go through. Go back to the game and try again.");
}

// The outcome of a sign-in for its own player, once: collecting it ends the sign-in.
void CollectAppleSignIn(ServerContext& context, const Request& request, Response& response, const std::string& state) {
  if (request.method != "GET") return MethodNotAllowed(response);
  const std::string uid = CallerUid(context, request);
  if (uid.empty()) return Deny(response);
  // Filled inside the callback and read after it, since the answer depends on the record even when
  // nothing is written.
  json signIn;
  console::WriteAsServer(context, {kAppleSignIns, state}, [&](DataReader& current, std::vector<WriteOp>& ops) {
    signIn = current.ValueAt({kAppleSignIns, state});
    // Another player's sign-in is left untouched and later answered with the same 404 as an
    // unknown one.
    if (!signIn.is_object() || signIn.value("Uid", "") != uid) return false;
    const bool expired = NowMillis() - signIn.value("Created", int64_t{0}) > kAppleSignInMillis;
    // A pending sign-in within its time stays in place, so the player can ask again until the
    // callback has come.
    if (signIn.value("Status", "") == "pending" && !expired) return false;
    // Only a pending record turns into "expired". One that is already done or failed keeps its
    // outcome, even when collected late.
    if (expired && signIn.value("Status", "") == "pending") signIn["Status"] = "expired";
    // Writing null removes the record. Failed and expired sign-ins go this way too, so a second
    // request for them gets 404.
    ops.push_back(WriteOp{{kAppleSignIns, state}, nullptr});
    return true;
  });
  if (!signIn.is_object() || signIn.value("Uid", "") != uid) return response.Error(404, "Unknown sign-in");
  const std::string status = signIn.value("Status", "");
  if (status == "pending") return response.Json(202, R"({"status":"pending"})");
  if (status == "expired") return response.Error(410, "Sign-in expired");
  if (status != "done") return response.Error(400, signIn.value("Error", "the sign-in failed"));
  // The identity is recorded here, after the uid check, so it goes to the player who started the
  // sign-in and came back for it.
  Record(context, uid, "AppleId", signIn["UserId"].get<std::string>());
  response.Json(200, json{{"userId", signIn["UserId"]}, {"givenName", signIn.value("GivenName", "")},
                          {"email", signIn.value("Email", "")}}
                         .dump());
}

}  // namespace

void HandleIdentities(ServerContext& context, const Request& request, Response& response) {
  const std::string& path = request.path;
  if (path == "/v1/identities:verifyFacebook") return VerifyFacebook(context, request, response);
  if (path == "/v1/apple/sessions") return StartAppleSignIn(context, request, response);
  if (path == "/v1/apple/callback") return AppleCallback(context, request, response);
  if (StartsWith(path, "/v1/apple/sessions/")) {
    const std::string state = path.substr(std::string("/v1/apple/sessions/").size());
    // The state becomes part of a database path, so its form is checked before any lookup;
    // everything else falls through to 404.
    if (state.size() == 32 && state.find_first_not_of("0123456789abcdef") == std::string::npos)
      return CollectAppleSignIn(context, request, response, state);
  }
  NotFound(response);
}

}  // namespace server
