// Push messages: devices register for a token and hold a stream; operators send data messages
// to one token or to every device.
#include "server/app/change_hub.h"
#include "server/app/routes.h"

namespace server {

// A device registers first and then opens the stream with the token it got. Sending is separate
// and needs an admin caller.
void HandlePush(ServerContext& context, const Request& request, Response& response) {
  const std::string& path = request.path;
  if (path == "/v1/push/register") {
    if (request.method != "POST") return MethodNotAllowed(response);
    Caller caller = context.Identify(request);
    if (caller.auth.is_null()) return Deny(response);
    std::string deviceId;
    // The body is optional. Without one, or without a text deviceId, Register is given an empty
    // device id.
    if (!request.body.empty()) {
      json body;
      if (!ParseBody(request, response, &body)) return;
      if (!body.is_object()) return response.Error(400, "Invalid push body: expected an object");
      if (body.contains("deviceId") && body["deviceId"].is_string()) deviceId = body["deviceId"].get<std::string>();
    }
    std::string token = context.push->Register(caller.auth["uid"].get<std::string>(), deviceId);
    return response.Json(200, json{{"token", token}}.dump());
  }
  if (path == "/v1/push/stream") {
    if (request.method != "GET") return MethodNotAllowed(response);
    std::string token = request.Query("token");
    // The token alone admits the caller here; no account is checked on this route.
    if (!context.push->Known(token)) return Deny(response);
    ServerContext* ctx = &context;
    // The callback may run after this function has returned, so it holds its own copy of the
    // token. The context is held by pointer and must outlive the stream's opening.
    response.onStream = [ctx, token](std::shared_ptr<Stream> stream) { ctx->push->Attach(token, stream); };
    return;
  }
  if (path == "/v1/push/send") {
    if (request.method != "POST") return MethodNotAllowed(response);
    if (!context.Identify(request).admin) return Deny(response);
    json body;
    if (!ParseBody(request, response, &body)) return;
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object() || body["data"].empty())
      return response.Error(400, "Invalid push body: data must be a non-empty object");
    for (const auto& [key, value] : body["data"].items()) {
      if (!value.is_string()) return response.Error(400, "Invalid push body: data values must be text");
    }
    // Checked ahead because value("all", false) throws when the member is not a boolean.
    if (body.contains("all") && !body["all"].is_boolean()) return response.Error(400, "Invalid push body: all must be true or false");
    PushTarget target;
    int given = 0;
    // "all": false counts as not given, so it may stand beside a token or userId.
    if (body.value("all", false)) {
      target.kind = PushTarget::Kind::kAll;
      ++given;
    }
    // A later match overwrites target, which does no harm since given counts each one: token and
    // userId together make 2 and are refused below before anything is sent.
    for (const auto& [key, kind] : {std::pair{"token", PushTarget::Kind::kToken}, std::pair{"userId", PushTarget::Kind::kUser}}) {
      if (!body.contains(key)) continue;
      if (!body[key].is_string() || body[key].get<std::string>().empty())
        return response.Error(400, std::string("Invalid push body: ") + key + " must be text");
      target = PushTarget{kind, body[key].get<std::string>()};
      ++given;
    }
    // Zero is refused as well, so leaving out the target does not mean every device.
    if (given != 1) return response.Error(400, "Invalid push body: give one of token, userId or all");
    int reached = context.push->Send(target, body["data"]);
    return response.Json(200, json{{"sent", true}, {"reached", reached}}.dump());
  }
  NotFound(response);
}

}  // namespace server
