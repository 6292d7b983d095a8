// GET / PUT / PATCH / POST / DELETE of /<path>.json, ordered queries and event streams.
#include <algorithm>

#include "server/app/change_hub.h"
#include "server/app/routes.h"

namespace server {

namespace {

void Answer(const Request& request, Response& response, const std::string& body) {
  if (request.Query("print") == "silent") {
    response.status = 204;
    response.body.clear();
    return;
  }
  if (request.Query("print") == "pretty") {
    response.Json(200, nlohmann::ordered_json::parse(body).dump(2));
    return;
  }
  response.Json(200, body);
}

bool Overlapping(std::vector<WriteOp>& ops) {
  std::sort(ops.begin(), ops.end(), [](const WriteOp& a, const WriteOp& b) { return a.path < b.path; });
  for (size_t i = 1; i < ops.size(); ++i)
    if (IsPrefix(ops[i - 1].path, ops[i].path)) return true;
  return false;
}

void Read(ServerContext& context, const Request& request, Response& response, const Segments& path,
          const Caller& caller) {
  QuerySpec spec;
  std::string error;
  if (!ParseQuerySpec(request.query, &spec, &error)) return response.Error(400, error);
  if (!caller.admin) {
    StoreReader reader(*context.store);
    json query = spec.IsQuery() ? RuleQueryObject(spec) : json(nullptr);
    if (!context.rules->CanRead(path, caller.auth, query, reader, NowMillis())) return Deny(response);
  }
  if (request.Header("accept").find("text/event-stream") != std::string::npos) {
    if (spec.shallow) return response.Error(400, "shallow cannot be used with a stream");
    if (spec.IsQuery() && spec.order != QuerySpec::Order::kKey && !context.db->HasIndex(path, spec.child)) {
      return response.Error(400, "Index not defined, add \".indexOn\": \"" + spec.child + "\", for path \"" +
                                     (path.empty() ? "/" : JoinPath(path)) + "\", to the rules");
    }
    ServerContext* ctx = &context;
    response.onStream = [ctx, path, spec, caller](std::shared_ptr<Stream> stream) {
      ctx->changes->Subscribe(stream, path, spec, caller);
    };
    return;
  }
  if (spec.IsQuery() || spec.shallow) return Answer(request, response, context.db->Query(path, spec));
  Answer(request, response, context.db->GetText(path));
}

}  // namespace

void HandleDatabase(ServerContext& context, const Request& request, Response& response) {
  std::string raw = request.path.substr(0, request.path.size() - 5);
  Segments path;
  std::string error;
  if (!ParsePath(UrlDecode(raw, false), &path, &error)) return response.Error(400, error);
  Caller caller = context.Identify(request);
  if (caller.badToken) return Deny(response);

  try {
    if (request.method == "GET") return Read(context, request, response, path, caller);

    std::vector<WriteOp> ops;
    Change change{"put", path, nullptr};
    std::string answer;
    if (request.method == "DELETE") {
      ops.push_back(WriteOp{path, nullptr});
      answer = "null";
    } else {
      json body;
      if (!ParseBody(request, response, &body)) return;
      if (request.method == "PUT") {
        ops.push_back(WriteOp{path, body});
        change.data = body;
        answer = body.dump();
      } else if (request.method == "POST") {
        std::string key = context.db->NewPushKey();
        ops.push_back(WriteOp{Concat(path, {key}), body});
        change.path = ops[0].path;
        change.data = body;
        answer = json{{"name", key}}.dump();
      } else if (request.method == "PATCH") {
        if (!body.is_object()) return response.Error(400, "Invalid JSON body: PATCH needs an object");
        for (const auto& [key, value] : body.items()) {
          Segments child;
          if (!ParsePath(key, &child, &error) || child.empty()) return response.Error(400, error.empty() ? "Invalid path" : error);
          ops.push_back(WriteOp{Concat(path, child), value});
        }
        if (Overlapping(ops)) return response.Error(400, "Invalid data: paths of one update must not overlap");
        change.kind = "patch";
        change.data = body;
        answer = body.dump();
      } else {
        return MethodNotAllowed(response);
      }
    }
    for (const auto& op : ops) {
      std::string problem = CheckValue(op.path, op.value);
      if (!problem.empty()) return response.Error(400, problem);
      if (op.path.empty() && !op.value.is_null() && !op.value.is_object())
        return response.Error(400, "Invalid data: the root must hold an object");
    }
    if (ops.empty()) return Answer(request, response, answer);

    TreeDatabase::Authorizer authorize;
    if (!caller.admin) {
      authorize = [&](DataReader& current) {
        return context.rules->CanWrite(ops, caller.auth, current, NowMillis());
      };
    }
    change.hasData = context.store->OrdersCommits();
    std::string notice = context.changes->Notice(change);
    Quota quota{context.settings.accountQuotaBytes};
    bool written = context.db->Write(ops, authorize, notice, [&] { context.changes->Publish(change); },
                                     caller.admin ? nullptr : &quota);
    if (!written) return Deny(response);
    Answer(request, response, answer);
  } catch (const DbError& e) {
    response.Error(e.Status(), e.what());
  }
}

}  // namespace server
