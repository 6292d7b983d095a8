// Short links: a long invitation link gets a short code on the link domain; following the code
// redirects to the long link, or, for a browser, answers the page that opens the game (or its
// store page). The same long link always gets the same code. The game asks what a code stands
// for when it is handed a short link itself.
#include <sodium.h>

#include "server/app/routes.h"
#include "server/auth/secret_files.h"
#include "server/services/link_landing.h"

namespace server {

namespace {

// These bounds serve both making and looking up codes. The upper one must not exceed the 32 digest
// bytes CodeFor draws from.
constexpr size_t kMinCode = 8;
constexpr size_t kMaxCode = 20;

// Keeps other paths away from the store: a path with a slash, dot or dash, or of the wrong length,
// is not a code.
bool IsCode(const std::string& text) {
  if (text.size() < kMinCode || text.size() > kMaxCode) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// A code derived from the link, so every process finds the same one.
std::string CodeFor(const std::string& link, size_t length) {
  // Each digest byte picks one of 62 characters by remainder: byte 75 gives 75 % 62 = 13, which is
  // D. A longer code for the same link starts with the shorter one. Changing the alphabet or the
  // hash would give known links new codes.
  static const char* alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(link.data()), link.size(), nullptr, 0);
  std::string code;
  for (size_t i = 0; i < length; ++i) code.push_back(alphabet[digest[i] % 62]);
  return code;
}

// What was stored for a code: {"link":…,"info":…}, or nothing.
std::optional<json> StoredLink(ServerContext& context, const std::string& code) {
  if (!IsCode(code)) return std::nullopt;
  std::optional<std::string> stored;
  {
    auto txn = context.store->BeginRead();
    stored = txn->KvGet("links", code);
  }
  if (!stored) return std::nullopt;
  // A damaged record parses to a discarded value and is treated as unknown, so callers can rely on
  // "link" being text.
  json parsed = json::parse(*stored, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("link") || !parsed["link"].is_string()) return std::nullopt;
  return parsed;
}

// Browsers name text/html when they open a page; a client that does not gets the plain redirect.
bool WantsPage(const Request& request) { return request.Header("accept").find("text/html") != std::string::npos; }

bool IsWebLink(const std::string& link) {
  if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0) return false;
  if (link.size() > 4096) return false;
  // Unsigned matters here: as signed char, bytes above 0x7f would be negative and count as control
  // characters.
  for (unsigned char c : link)
    if (c < 0x21 || c == 0x7f) return false;  // nothing that could split a header
  return true;
}

}  // namespace

void HandleShortLinkCreate(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "POST") return MethodNotAllowed(response);
  const std::string& apiKey = context.settings.webApiKey;
  // An unset key closes the route; without that test, a request with an empty key would match it.
  if (apiKey.empty() || !SecretEquals(request.Query("key"), apiKey)) return response.Error(403, "API key not valid");
  json body;
  if (!ParseBody(request, response, &body)) return;
  std::string link;
  json info;
  // When dynamicLinkInfo is an object it decides alone: if it has no link, longDynamicLink is not
  // tried and the request gets 400.
  if (body.is_object() && body.contains("dynamicLinkInfo") && body["dynamicLinkInfo"].is_object()) {
    info = body["dynamicLinkInfo"];
    if (info.contains("link") && info["link"].is_string()) link = info["link"].get<std::string>();
  } else if (body.is_object() && body.contains("longDynamicLink") && body["longDynamicLink"].is_string()) {
    link = body["longDynamicLink"].get<std::string>();
    info = json{{"link", link}};
  }
  if (link.empty()) return response.Error(400, "Invalid dynamicLinkInfo: link is required");
  if (!IsWebLink(link)) return response.Error(400, "Invalid dynamicLinkInfo: link must be an http or https address");

  std::string code;
  {
    // The lookups and the put share one write transaction, so the code found free is the one
    // filled.
    auto txn = context.store->BeginWrite("~links");
    // Starts with 8 characters and adds one each time another link holds the candidate, up to 20,
    // which makes 13 tries. The loop ends once code is set.
    for (size_t length = kMinCode; length <= kMaxCode && code.empty(); ++length) {
      std::string candidate = CodeFor(link, length);
      auto stored = txn->KvGet("links", candidate);
      if (!stored) {
        txn->KvPut("links", candidate, json{{"link", link}, {"info", info}, {"created", NowMillis()}}.dump());
        code = candidate;
      } else if (json::parse(*stored).value("link", "") == link) {
        // The link already has this code. Its record stays as first stored, including its info and
        // creation time.
        code = candidate;
      }
    }
    txn->Commit();
  }
  if (code.empty()) return response.Error(500, "No free short link code");
  std::string shortLink = context.settings.linkScheme + "://" + context.LinkDomain() + "/" + code;
  response.Json(200, json{{"shortLink", shortLink}, {"previewLink", shortLink + "?d=1"}}.dump());
}

// Returns false, leaving the response untouched, when the request is not for a known code, so the
// caller can go on to other handling.
bool HandleShortLinkFollow(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "GET" || request.path.size() < 2) return false;
  std::optional<json> stored = StoredLink(context, request.path.substr(1));
  if (!stored) return false;
  std::string link = (*stored)["link"].get<std::string>();
  if (WantsPage(request)) {
    // Info missing from the record becomes an empty object, which leads to the default store page.
    AnswerLinkLanding(response, AppLinkFor(link), StorePagesFor(stored->value("info", json::object())));
    return true;
  }
  response.status = 302;
  response.contentType = "text/plain";
  response.body = link;
  // The link passed IsWebLink before it was stored, so it holds no line break that could end the
  // header.
  response.AddHeader("Location", link);
  return true;
}

void HandleShortLinkResolve(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "GET") return MethodNotAllowed(response);
  const std::string prefix = "/v1/shortLinks/";
  // The path must begin with the prefix: substr throws when the path is shorter than that.
  std::optional<json> stored = StoredLink(context, request.path.substr(prefix.size()));
  if (!stored) return response.Error(404, "Unknown short link");
  response.Json(200, json{{"link", (*stored)["link"]}}.dump());
}

// Serves long links opened directly on the link domain, with no stored record involved.
void HandleLinkLanding(ServerContext& context, const Request& request, Response& response) {
  if (request.method != "GET") return MethodNotAllowed(response);
  const size_t query = request.target.find('?');
  if (query == std::string::npos || query + 1 == request.target.size()) return NotFound(response);
  // Only the query is kept, taken from the request target as sent; the path is replaced by a
  // single slash.
  std::string webLink = context.settings.linkScheme + "://" + context.LinkDomain() + "/" + request.target.substr(query);
  // The target is the client's own text, so the rebuilt address gets the same length and character
  // checks as a link to be shortened.
  if (!IsWebLink(webLink)) return response.Error(400, "Invalid link");
  AnswerLinkLanding(response, AppLinkFor(webLink), StorePagesFor(json::object()));
}

}  // namespace server
