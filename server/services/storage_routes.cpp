// File storage: objects by name in one bucket, served with ETags; operators upload and remove.
#include "server/app/routes.h"
#include "server/auth/secret_files.h"

namespace server {

namespace {

json Metadata(const ServerContext& context, const std::string& name, const Blob& blob) {
  return json{{"name", name},
              {"bucket", context.settings.bucket},
              {"size", std::to_string(blob.data.size())},
              {"contentType", blob.contentType},
              {"etag", blob.etag},
              {"updated", std::to_string(blob.updated)}};
}

}  // namespace

void HandleStorage(ServerContext& context, const Request& request, Response& response) {
  // /v0/b/<bucket>/o[/<object>]
  std::string rest = request.path.substr(6);
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return NotFound(response);
  std::string bucket = UrlDecode(rest.substr(0, slash), false);
  std::string tail = rest.substr(slash);
  if (bucket != context.settings.bucket) return NotFound(response);

  if (tail == "/o" || tail == "/o/") {
    if (request.method != "POST") return MethodNotAllowed(response);
    if (!context.Identify(request).admin) return Deny(response);
    std::string name = request.Query("name");
    if (name.empty() || name.size() > 1024 || name.find('\0') != std::string::npos || !IsUtf8(name))
      return response.Error(400, "Invalid object name");
    Blob blob{request.body, request.Header("content-type"), HashHex(request.body), NowMillis()};
    if (blob.contentType.empty()) blob.contentType = "application/octet-stream";
    auto txn = context.store->BeginWrite("~storage");
    txn->BlobPut("storage", name, blob);
    txn->Commit();
    return response.Json(200, Metadata(context, name, blob).dump());
  }
  if (tail.rfind("/o/", 0) != 0) return NotFound(response);
  std::string name = UrlDecode(tail.substr(3), false);
  if (name.empty()) return NotFound(response);

  if (request.method == "DELETE") {
    if (!context.Identify(request).admin) return Deny(response);
    auto txn = context.store->BeginWrite("~storage");
    bool existed = txn->BlobGet("storage", name).has_value();
    txn->BlobDelete("storage", name);
    txn->Commit();
    if (!existed) return NotFound(response);
    response.status = 204;
    return;
  }
  if (request.method != "GET") return MethodNotAllowed(response);
  std::optional<Blob> blob;
  {
    auto txn = context.store->BeginRead();
    blob = txn->BlobGet("storage", name);
  }
  if (!blob) return NotFound(response);
  std::string etag = "\"" + blob->etag + "\"";
  if (request.Query("alt") != "media") return response.Json(200, Metadata(context, name, *blob).dump());
  response.AddHeader("ETag", etag);
  response.AddHeader("Cache-Control", "no-cache");
  if (request.Header("if-none-match") == etag) {
    response.status = 304;
    return;
  }
  response.status = 200;
  response.contentType = blob->contentType;
  response.body = std::move(blob->data);
}

}  // namespace server
