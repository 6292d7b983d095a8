// Remote configuration: text values by key, read by every client, set by operators.
#include "server/app/routes.h"

namespace server {

namespace {

json Entries(StoreTxn& txn) {
  json entries = json::object();
  for (const auto& [key, value] : txn.KvList("config")) entries[key] = value;
  return entries;
}

}  // namespace

// PUT replaces the whole set and PATCH merges into it. With a=1 and b=2 stored, sending only a=3
// leaves just a after PUT, but a=3 and b=2 after PATCH.
void HandleConfig(ServerContext& context, const Request& request, Response& response) {
  if (request.method == "GET") {
    auto txn = context.store->BeginRead();
    response.Json(200, json{{"entries", Entries(*txn)}}.dump());
    return;
  }
  if (request.method != "PUT" && request.method != "PATCH") return MethodNotAllowed(response);
  if (!context.Identify(request).admin) return Deny(response);
  json body;
  if (!ParseBody(request, response, &body)) return;
  const char* invalid = "Invalid config body: entries must be an object of strings";
  if (!body.is_object() || !body.contains("entries") || !body["entries"].is_object()) return response.Error(400, invalid);
  bool replace = request.method == "PUT";
  // All entries are checked before the write begins, so one bad entry changes nothing. Null is
  // accepted only for PATCH, where it deletes the key.
  for (const auto& [key, value] : body["entries"].items()) {
    if (key.empty() || key.size() > 256 || !(value.is_string() || (!replace && value.is_null())))
      return response.Error(400, invalid);
  }
  auto txn = context.store->BeginWrite("~config");
  if (replace) {
    for (const auto& [key, value] : txn->KvList("config")) txn->KvDelete("config", key);
  }
  for (const auto& [key, value] : body["entries"].items()) {
    if (value.is_null())
      txn->KvDelete("config", key);
    else
      txn->KvPut("config", key, value.get<std::string>());
  }
  // Listed through the same transaction before it is committed, so the answer reflects this
  // request's write and not a later one.
  json entries = Entries(*txn);
  txn->Commit();
  response.Json(200, json{{"entries", entries}}.dump());
}

}  // namespace server
