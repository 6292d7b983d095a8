// Anonymous sign-up and the refresh of id tokens.
#include "server/app/change_hub.h"
#include "server/app/routes.h"

namespace server {

// An empty body is accepted and acts like an object without deviceId: SignUp gets an empty string.
// A deviceId that is present must pass the check, so an empty or malformed one is not silently
// dropped.
void HandleSignUp(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  std::string deviceId;
  if (!request.body.empty()) {
    json body;
    if (!ParseBody(request, response, &body)) return;
    if (!body.is_object()) return response.Error(400, "Invalid JSON body");
    if (auto it = body.find("deviceId"); it != body.end()) {
      if (!it->is_string() || !TokenService::IsDeviceId(it->get<std::string>()))
        return response.Error(400, "Invalid deviceId: 1 to 128 letters, digits, - or _");
      deviceId = it->get<std::string>();
    }
  }
  // The lifetime goes out as text, so 3600 is sent as "3600".
  IssuedTokens tokens = context.tokens->SignUp(deviceId);
  response.Json(200, json{{"kind", "signUp"},
                          {"idToken", tokens.idToken},
                          {"refreshToken", tokens.refreshToken},
                          {"expiresIn", std::to_string(tokens.expiresIn)},
                          {"localId", tokens.uid}}
                         .dump());
}

// Takes the grant and token from a form or from JSON, then treats both alike. A field that is
// absent stays empty and is refused by the checks below.
void HandleRefresh(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  std::string grant, token;
  // Searching within the header also matches a value with parameters, such as a charset after the
  // type. Any other content type is read as JSON.
  if (request.Header("content-type").find("application/x-www-form-urlencoded") != std::string::npos) {
    auto form = ParseQueryString(request.body);
    grant = form["grant_type"];
    token = form["refresh_token"];
  } else {
    json body;
    if (!ParseBody(request, response, &body)) return;
    if (!body.is_object()) return response.Error(400, "Invalid JSON body");
    for (auto [name, target] : {std::pair{"grant_type", &grant}, std::pair{"refresh_token", &token}}) {
      auto it = body.find(name);
      if (it == body.end()) continue;
      if (!it->is_string()) return response.Error(400, std::string("Invalid JSON body: ") + name + " must be text");
      *target = it->get<std::string>();
    }
  }
  // The token is checked first, so a request lacking both fields gets MISSING_REFRESH_TOKEN.
  if (token.empty()) return response.Error(400, "MISSING_REFRESH_TOKEN");
  if (grant != "refresh_token") return response.Error(400, "INVALID_GRANT_TYPE");
  RefreshOutcome outcome = context.tokens->Refresh(token);
  // This must come before the test for tokens: a refresh can be refused and still name a revoked
  // family, and returning first would leave the change hub untold.
  if (!outcome.revokedFamily.empty()) context.changes->Revoke(outcome.revokedFamily);
  const auto& tokens = outcome.tokens;
  if (!tokens) return response.Error(400, "INVALID_REFRESH_TOKEN");
  response.Json(200, json{{"id_token", tokens->idToken},
                          {"refresh_token", tokens->refreshToken},
                          {"expires_in", std::to_string(tokens->expiresIn)},
                          {"token_type", "Bearer"},
                          {"user_id", tokens->uid}}
                         .dump());
}

}  // namespace server
