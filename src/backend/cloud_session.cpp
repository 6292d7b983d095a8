/*
 * Holds the helpers that put the account's token on outgoing requests, word failed answers for the
 * logs, and clear the shared session state.
 */
#include "backend/cloud_session.h"

#include <nlohmann/json.hpp>

#include "backend/json_form.h"
#include "platform/web_requests.h"

namespace lex {

void CloudSession::AddCredential(platform::HttpRequest& request) {
  if (authUser && !authUser->idToken.empty())
    request.headers.emplace_back("Authorization", "Bearer " + authUser->idToken);
}

std::string CloudSession::DescribeFailure(const platform::HttpResponse& response) {
  if (!response.error.empty()) return response.error;
  std::string text = "HTTP " + std::to_string(response.status);
  // A body that is not a JSON object with a text error leaves just the status, such as "HTTP 502".
  std::shared_ptr<JsonValue> body = ParseJson(response.body);
  if (body && body->is_object() && body->contains("error") && (*body)["error"].is_string())
    text += ": " + (*body)["error"].get<std::string>();
  return text;
}

void CloudSession::Reset() {
  deviceId.clear();
  authUser.reset();
  backendConnected = false;
}

}  // namespace lex
