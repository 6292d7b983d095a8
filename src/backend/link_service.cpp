/*
 * Sends the three link requests and turns each answer into a result struct. Each public method
 * builds its request with Request() and passes it to Call() along with a small function that picks
 * its fields from the answer. Call() deals with being offline, failed sends, refusals and
 * malformed bodies, and reports them in the struct's status and error instead of failing the task.
 * Callers therefore test Ok() on the result.
 */
#include "backend/link_service.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "backend/cloud_session.h"
#include "backend/database_manager.h"
#include "backend/json_form.h"
#include "engine/log.h"
#include "platform/web_requests.h"

namespace lex {

namespace {

const char* kLog = "links";

// A null `body` means a request without content, as for GET. The body is turned into text before
// returning, so the caller's JSON may be a local.
platform::HttpRequest Request(const std::string& method, const std::string& path, const JsonValue* body) {
  platform::HttpRequest request;
  request.method = method;
  request.url = DatabaseManager::GetDatabaseURL() + path;
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = DumpJson(*body);
  }
  CloudSession::AddCredential(request);
  return request;
}

// Sends the request and reads an agreed answer's JSON object into the result with `read`.
template <class Result>
engine::Task<Result> Call(platform::HttpRequest request, std::function<void(const JsonValue&, Result&)> read) {
  // The task is already complete here, with status 0 and an error, and nothing is sent.
  if (!DatabaseManager::IsOnline()) {
    Result offline;
    offline.error = "offline";
    return engine::Task<Result>::FromResult(offline);
  }
  engine::TaskSource<Result> result;
  // Taken before the request is moved away. Cutting at "/v1/" leaves a log label such as "POST
  // /v1/rewardLinks:redeem"; a path without that part would make substr throw.
  const std::string what = request.method + " " + request.url.substr(request.url.find("/v1/"));
  platform::Web::Get().Send(std::move(request)).ContinueWith(
      [result, read, what](const engine::Task<platform::HttpResponse>& sent) mutable {
        Result answer;
        // A failed send is replaced by a default response, so it takes the same route as a refusal
        // and Result() is not asked of a failed task.
        const platform::HttpResponse response = sent.IsCompletedSuccessfully() ? sent.Result() : platform::HttpResponse{};
        answer.status = response.status;
        std::shared_ptr<JsonValue> body = ParseJson(response.body);
        // The HTTP outcome is tested before the body's shape, so a refusal reports its own reason
        // even when its body is not JSON.
        if (!response.Ok()) {
          answer.error = CloudSession::DescribeFailure(response);
        } else if (!body || !body->is_object()) {
          answer.error = "the answer is not a JSON object";
        } else {
          // The function may itself set an error, which makes Ok() false even with status 200.
          read(*body, answer);
        }
        if (!answer.error.empty()) engine::LogInfo(kLog, what + ": " + answer.error);
        result.SetResult(std::move(answer));
      });
  return result.GetTask();
}

// contains() must come first, since operator[] on a const object requires the key to exist.
// Missing or non-text members read as empty.
std::string TextOf(const JsonValue& body, const char* key) {
  return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

double NumberOf(const JsonValue& body, const char* key) {
  return body.contains(key) && body[key].is_number() ? body[key].get<double>() : 0;
}

}  // namespace

engine::Task<RewardRedemption> LinkService::RedeemRewardLink(const std::string& code) {
  // A braced pair that starts with text becomes an object member, so this is {"code": ...} and not
  // an array.
  JsonValue body{{"code", code}};
  return Call<RewardRedemption>(Request("POST", "/v1/rewardLinks:redeem", &body),
                                [](const JsonValue& answer, RewardRedemption& out) {
                                  out.kind = TextOf(answer, "kind");
                                  out.amount = NumberOf(answer, "amount");
                                  // An unknown kind spoils the result, but a missing amount does
                                  // not: it reads as 0.
                                  if (out.kind != "coins" && out.kind != "spins") out.error = "unknown reward kind";
                                });
}

engine::Task<AcceptedInvitation> LinkService::AcceptInvitation(const std::string& inviterId) {
  JsonValue body{{"inviterId", inviterId}};
  return Call<AcceptedInvitation>(Request("POST", "/v1/invitations:accept", &body),
                                  [](const JsonValue& answer, AcceptedInvitation& out) {
                                    // Neither field is required; a missing one reads as empty or 0
                                    // and the result stays Ok().
                                    out.inviterName = TextOf(answer, "inviterName");
                                    out.coins = NumberOf(answer, "coins");
                                  });
}

engine::Task<ResolvedShortLink> LinkService::ResolveShortLink(const std::string& code) {
  return Call<ResolvedShortLink>(Request("GET", "/v1/shortLinks/" + code, nullptr),
                                 [](const JsonValue& answer, ResolvedShortLink& out) {
                                   out.link = TextOf(answer, "link");
                                   if (out.link.empty()) out.error = "the answer names no link";
                                 });
}

}  // namespace lex
