/*
 * Posts the access token to the server and turns the HTTP answer into one of three outcomes: an
 * id, an empty result or a task error.
 */
#include "backend/identity_api.h"

#include <nlohmann/json.hpp>

#include "backend/cloud_session.h"
#include "backend/database_manager.h"
#include "backend/json_form.h"
#include "engine/log.h"
#include "platform/web_requests.h"

namespace lex {

engine::Task<std::optional<std::string>> IdentityAPI::VerifyFacebook(const std::string& accessToken) {
  using Result = std::optional<std::string>;
  if (!DatabaseManager::IsOnline()) return engine::Task<Result>::FromError("offline");
  platform::HttpRequest request;
  request.method = "POST";
  request.url = DatabaseManager::GetDatabaseURL() + "/v1/identities:verifyFacebook";
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = DumpJson(JsonValue{{"accessToken", accessToken}});
  CloudSession::AddCredential(request);
  // The callback holds its own copy of the source and completes the task after this method has
  // returned.
  engine::TaskSource<Result> result;
  platform::Web::Get().Send(request).ContinueWith([result](const engine::Task<platform::HttpResponse>& sent) mutable {
    const platform::HttpResponse response = sent.Result();
    std::shared_ptr<JsonValue> answer = response.Ok() ? ParseJson(response.body) : nullptr;
    // A successful status is not enough: an answer such as {"id":7} has no text id and falls
    // through to the error below.
    if (answer && answer->is_object() && answer->contains("id") && (*answer)["id"].is_string()) {
      result.SetResult((*answer)["id"].get<std::string>());
      return;
    }
    const std::string why = CloudSession::DescribeFailure(response);
    // Only 403 counts as a refusal and completes with nothing; a 500, for instance, becomes a task
    // error, so callers can tell the two apart.
    if (response.status == 403) {
      engine::LogWarning("identity", "the server did not vouch for the Facebook account: " + why);
      result.SetResult(std::nullopt);
      return;
    }
    engine::LogError("identity", "the Facebook account could not be checked: " + why);
    result.SetError(why);
  });
  return result.GetTask();
}

}  // namespace lex
