// House adverts: operators upload rewarded and interstitial creatives; players ask for one.
#include <sodium.h>

#include "server/app/routes.h"
#include "server/auth/secret_files.h"

namespace server {

namespace {

bool IsKind(const std::string& kind) { return kind == "rewarded" || kind == "interstitial"; }

// Accepts 1 to 64 characters. Refusing a slash matters because ids are joined to the kind with one
// to form the storage key. The cast is needed since isalnum is undefined for negative char values.
bool IsId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// Fills in defaults for fields the stored object lacks: empty texts and 5 seconds. The image
// address is built from kind and id alone, whether or not an image has been stored.
json Describe(const std::string& kind, const std::string& id, const json& creative) {
  json out{{"id", id}, {"kind", kind}};
  out["title"] = creative.value("title", "");
  out["text"] = creative.value("text", "");
  out["clickUrl"] = creative.value("clickUrl", "");
  out["seconds"] = creative.value("seconds", 5);
  out["imageUrl"] = "/v1/adverts/" + kind + "/" + id + "/image";
  return out;
}

}  // namespace

// GET is answered without identifying the caller; PUT and DELETE need an admin. The description is
// kept as a key-value entry and the image as a blob, both under the key kind/id.
void HandleAdverts(ServerContext& context, const Request& request, Response& response) {
  // /v1/adverts/<kind>[/<id>[/image]]
  std::vector<std::string> parts;
  // 12 is the length of "/v1/adverts/"; substr throws on a shorter path, so the router must only
  // send longer or equal ones here.
  std::string rest = request.path.substr(12);
  size_t start = 0;
  // The <= keeps an empty last part: "rewarded/" gives "rewarded" and "", and the empty id is then
  // answered with not found.
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty() || !IsKind(parts[0]) || parts.size() > 3) return NotFound(response);
  const std::string& kind = parts[0];

  if (parts.size() == 1) {
    if (request.method != "GET") return MethodNotAllowed(response);
    std::vector<std::pair<std::string, std::string>> found;
    {
      auto txn = context.store->BeginRead();
      // The slash is part of the prefix, so only keys of exactly this kind match. Entries are
      // copied, as they are used after the transaction has ended.
      for (auto& entry : txn->KvList("adverts"))
        if (entry.first.rfind(kind + "/", 0) == 0) found.push_back(entry);
    }
    if (found.empty()) return response.Error(404, "No advert");
    // Picks uniformly from 0 to size - 1; the empty list has to be answered before this.
    const auto& [key, creative] = found[randombytes_uniform(static_cast<uint32_t>(found.size()))];
    return response.Json(200, Describe(kind, key.substr(kind.size() + 1), json::parse(creative)).dump());
  }
  const std::string& id = parts[1];
  if (!IsId(id) || (parts.size() == 3 && parts[2] != "image")) return NotFound(response);
  std::string key = kind + "/" + id;
  bool image = parts.size() == 3;

  if (request.method == "GET") {
    auto txn = context.store->BeginRead();
    if (image) {
      auto blob = txn->BlobGet("adverts", key);
      if (!blob) return NotFound(response);
      response.status = 200;
      response.contentType = blob->contentType;
      response.body = std::move(blob->data);
      return;
    }
    auto creative = txn->KvGet("adverts", key);
    if (!creative) return NotFound(response);
    return response.Json(200, Describe(kind, id, json::parse(*creative)).dump());
  }
  if (request.method != "PUT" && request.method != "DELETE") return MethodNotAllowed(response);
  if (!context.Identify(request).admin) return Deny(response);
  auto txn = context.store->BeginWrite("~adverts");
  if (request.method == "DELETE") {
    // Both halves go in one transaction, so neither is left without the other.
    txn->KvDelete("adverts", key);
    txn->BlobDelete("adverts", key);
    txn->Commit();
    response.status = 204;
    return;
  }
  if (image) {
    std::string type = request.Header("content-type").empty() ? "image/png" : request.Header("content-type");
    // An image may arrive before its description, but the random pick lists only descriptions, so
    // it is not offered until then.
    txn->BlobPut("adverts", key, Blob{request.body, type, HashHex(request.body), NowMillis()});
    txn->Commit();
    return response.Json(200, json{{"id", id}, {"kind", kind}, {"imageBytes", request.body.size()}}.dump());
  }
  json creative;
  if (!ParseBody(request, response, &creative)) return;
  if (!creative.is_object()) return response.Error(400, "Invalid advert: expected an object");
  // Describe reads these fields with typed defaults, which throw on another type. Checking before
  // KvPut keeps such an object from breaking later reads.
  for (const char* field : {"title", "text", "clickUrl"}) {
    if (creative.contains(field) && !creative[field].is_string())
      return response.Error(400, std::string("Invalid advert: ") + field + " must be text");
  }
  if (creative.contains("seconds") && !creative["seconds"].is_number_integer())
    return response.Error(400, "Invalid advert: seconds must be a whole number");
  txn->KvPut("adverts", key, creative.dump());
  txn->Commit();
  response.Json(200, Describe(kind, id, creative).dump());
}

}  // namespace server
