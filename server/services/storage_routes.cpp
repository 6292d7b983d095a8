// File storage: objects by name in one bucket, served with ETags; operators upload and remove.
// Uploads are written to a file as they arrive and moved into the store a piece at a time.
#include "server/app/routes.h"
#include "server/auth/secret_files.h"

namespace server {

namespace {

// The size comes apart from the blob because an upload kept in a file leaves blob.data empty. Size
// and time go out as decimal text, so 2048 bytes become "2048".
json Metadata(const ServerContext& context, const std::string& name, size_t size, const Blob& blob) {
  return json{{"name", name},
              {"bucket", context.settings.bucket},
              {"size", std::to_string(size)},
              {"contentType", blob.contentType},
              {"etag", blob.etag},
              {"updated", std::to_string(blob.updated)}};
}

// Cuts the six characters of "/v0/b/", so the path must be at least that long. "/v0/b/files/o"
// leaves "files/o": the bucket is "files" and the tail "/o". A path that goes on to an object name
// is no upload.
bool IsUploadPath(const ServerContext& context, const std::string& path) {
  std::string rest = path.substr(6);
  size_t slash = rest.find('/');
  if (slash == std::string::npos || UrlDecode(rest.substr(0, slash), false) != context.settings.bucket) return false;
  std::string tail = rest.substr(slash);
  return tail == "/o" || tail == "/o/";
}

void Upload(ServerContext& context, const Request& request, Response& response) {
  if (!context.Identify(request).admin) return Deny(response);
  std::string name = request.Query("name");
  // The limit counts bytes, not characters, since size() measures the UTF-8 text.
  if (name.empty() || name.size() > 1024 || name.find('\0') != std::string::npos || !IsUtf8(name))
    return response.Error(400, "Invalid object name");
  Blob blob{"", request.Header("content-type"), "", NowMillis()};
  if (blob.contentType.empty()) blob.contentType = "application/octet-stream";
  size_t size = request.body.size();
  auto txn = context.store->BeginWrite("~storage");
  if (request.bodyFile.empty()) {
    blob.etag = HashHex(request.body);
    blob.data = request.body;
    txn->BlobPut("storage", name, blob);
  } else {
    // For a body kept in a file both the hash and the size are taken from that file, replacing the
    // size read from request.body above. A failed read throws before Commit is reached.
    if (!HashFileHex(request.bodyFile, &blob.etag, &size)) throw StoreError("the upload file cannot be read");
    txn->BlobPutFile("storage", name, request.bodyFile, size, blob);
  }
  txn->Commit();
  response.Json(200, Metadata(context, name, size, blob).dump());
}

}  // namespace

// Works from the head alone, before the body arrives. A request that is no upload gets the default
// plan, and HandleStorage answers it later.
BodyPlan PlanStorageBody(ServerContext& context, const Request& head) {
  BodyPlan plan;
  if (head.method != "POST" || !IsUploadPath(context, head.path)) return plan;
  // Only operators upload: anyone else is refused before a byte of the body is taken in.
  if (!context.Identify(head).admin) {
    plan.refused = true;
    Deny(plan.refusal);
    return plan;
  }
  plan.toFile = true;
  return plan;
}

void HandleStorage(ServerContext& context, const Request& request, Response& response) {
  // /v0/b/<bucket>/o[/<object>]
  std::string rest = request.path.substr(6);
  size_t slash = rest.find('/');
  if (slash == std::string::npos) return NotFound(response);
  // Decoding follows the split, so an escaped slash never counts as a separator: "/o/a%2Fb.png"
  // names the object "a/b.png".
  std::string bucket = UrlDecode(rest.substr(0, slash), false);
  std::string tail = rest.substr(slash);
  if (bucket != context.settings.bucket) return NotFound(response);

  if (tail == "/o" || tail == "/o/") {
    if (request.method != "POST") return MethodNotAllowed(response);
    return Upload(context, request, response);
  }
  if (tail.rfind("/o/", 0) != 0) return NotFound(response);
  std::string name = UrlDecode(tail.substr(3), false);
  if (name.empty()) return NotFound(response);

  if (request.method == "DELETE") {
    if (!context.Identify(request).admin) return Deny(response);
    auto txn = context.store->BeginWrite("~storage");
    // Asked inside the write transaction and before the delete, since afterwards the answer would
    // be no in either case.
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
    // The block ends the read transaction before the answer is built; the blob declared outside
    // outlives it.
    auto txn = context.store->BeginRead();
    blob = txn->BlobGet("storage", name);
  }
  if (!blob) return NotFound(response);
  std::string etag = "\"" + blob->etag + "\"";
  if (request.Query("alt") != "media") return response.Json(200, Metadata(context, name, blob->data.size(), *blob).dump());
  response.AddHeader("ETag", etag);
  response.AddHeader("Cache-Control", "no-cache");
  // The tag is compared with its quotes, as it was sent. "no-cache" lets a browser keep the object
  // but makes it ask again, and an unchanged hash then costs a 304 without the body.
  if (request.Header("if-none-match") == etag) {
    response.status = 304;
    return;
  }
  response.status = 200;
  response.contentType = blob->contentType;
  response.body = std::move(blob->data);
}

}  // namespace server
