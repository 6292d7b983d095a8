// GET / PUT / PATCH / POST / DELETE of /<path>.json, ordered queries and event streams.
#include <algorithm>
#include <map>

#include "server/app/change_hub.h"
#include "server/app/routes.h"
#include "server/console/stats_rollup.h"

namespace server {

namespace {

// `print`: the request's print= parameter.
void Answer(const std::string& print, Response& response, const std::string& body) {
  if (print == "silent") {
    response.status = 204;
    response.body.clear();
    return;
  }
  if (print == "pretty") {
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
  if (spec.IsQuery() || spec.shallow) return Answer(request.Query("print"), response, context.db->Query(path, spec));
  Answer(request.Query("print"), response, context.db->GetText(path));
}

bool Refuse(Response& response, const std::string& message) {
  response.Error(400, message);
  return false;
}

// The writes a request asks for, with its answer and the change its streams will hear.
struct WriteRequest {
  std::vector<WriteOp> ops;
  Change change;
  std::string answer;
};

// Reads a PUT, POST, PATCH or DELETE into *write (`body` keeps the parsed body, which the change
// points at); false when the request was answered with its error.
bool ReadWrite(ServerContext& context, const Request& request, const Segments& path, json* body, WriteRequest* write,
               Response& response) {
  if (request.method == "DELETE") {
    write->ops.push_back(WriteOp{path, nullptr});
    write->answer = "null";
    return true;
  }
  if (request.method != "PUT" && request.method != "POST" && request.method != "PATCH") {
    MethodNotAllowed(response);
    return false;
  }
  if (!ParseBody(request, response, body)) return false;
  write->change.data = body;
  write->answer = request.body;  // the body is the answer, and it is JSON as it came
  if (request.method == "PUT") {
    write->ops.push_back(WriteOp{path, *body});
  } else if (request.method == "POST") {
    std::string key = context.db->NewPushKey();
    write->ops.push_back(WriteOp{Concat(path, {key}), *body});
    write->change.path = write->ops[0].path;
    write->answer = json{{"name", key}}.dump();
  } else {
    if (!body->is_object()) return Refuse(response, "Invalid JSON body: PATCH needs an object");
    for (const auto& [key, value] : body->items()) {
      Segments child;
      std::string error;
      if (!ParsePath(key, &child, &error) || child.empty()) return Refuse(response, error.empty() ? "Invalid path" : error);
      write->ops.push_back(WriteOp{Concat(path, child), value});
    }
    if (Overlapping(write->ops)) return Refuse(response, "Invalid data: paths of one update must not overlap");
    write->change.kind = "patch";
  }
  return true;
}

// A write request on its way through the store: what its steps and its answer need until its
// commit has landed.
struct PendingWrite {
  json body;  // as parsed; the change points into it
  WriteRequest write;
  Caller caller;
  std::string print;  // the print= parameter
  std::string label;  // method and path, for the log
  // The player records as they stood before the write, so that the numbers can count the
  // coins a save changed, in the same transaction.
  std::map<std::string, json> recordsBefore;
};

// Writes under the caller's rules and quota and answers once the commit has landed (401 when
// the rules refuse), without holding up the thread that asked.
void Commit(ServerContext& context, const std::shared_ptr<PendingWrite>& pending, Response& response) {
  Change& change = pending->write.change;
  TreeDatabase::Steps steps;
  steps.authorize = [&context, pending](const std::vector<WriteOp>& kept, DataReader& current) {
    for (const auto& op : kept)
      if (op.path.size() >= 2 && op.path[0] == "Users")
        pending->recordsBefore.emplace(op.path[1], current.ValueAt({"Users", op.path[1]}));
    return pending->caller.admin || context.rules->CanWrite(kept, pending->caller.auth, current, NowMillis());
  };
  steps.alongside = [pending](StoreTxn& txn, const std::vector<WriteOp>& kept) {
    for (const auto& [uid, before] : pending->recordsBefore)
      console::AppendPlayerRecordEvents(txn, uid, before, NodeAfter(before, {"Users", uid}, kept));
  };
  if (!context.store->OrdersCommits()) change.data = nullptr;  // streams read the node again
  if (context.store->HasOtherProcesses()) steps.notice = context.changes->Notice(change);
  steps.onCommitted = [&context, pending] { context.changes->Publish(pending->write.change); };
  if (!pending->caller.admin) steps.quota = Quota{context.settings.accountQuotaBytes};
  // From here on the answer goes through the reply: whatever fails reaches `done`.
  auto done = [&context, pending, reply = response.Later()](bool kept, std::exception_ptr error) {
    Response response;
    if (error)
      AnswerFailure(context, pending->label, error, response);
    else if (!kept)
      Deny(response);
    else
      Answer(pending->print, response, pending->write.answer);
    reply(std::move(response));
  };
  context.db->WriteLater(std::move(pending->write.ops), std::move(steps), std::move(done));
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
    auto pending = std::make_shared<PendingWrite>();
    WriteRequest& write = pending->write;
    write.change = Change{"put", path, nullptr};
    if (!ReadWrite(context, request, path, &pending->body, &write, response)) return;
    for (const auto& op : write.ops) {
      std::string problem = CheckValue(op.path, op.value);
      if (!problem.empty()) return response.Error(400, problem);
      if (op.path.empty() && !op.value.is_null() && !op.value.is_object())
        return response.Error(400, "Invalid data: the root must hold an object");
    }
    pending->print = request.Query("print");
    if (write.ops.empty()) return Answer(pending->print, response, write.answer);
    pending->caller = std::move(caller);
    pending->label = request.method + " " + request.path;
    Commit(context, pending, response);
  } catch (const DbError& e) {
    response.Error(e.Status(), e.what());
  }
}

}  // namespace server
