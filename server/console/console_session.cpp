/*
 * Exchanges the operator key for a session and recognises that session on later requests. SignIn
 * checks the failure counts, then the key, and stores a record under the hash of a new token,
 * which the caller sends out through SessionCookie. FindSession hashes the cookie's token to find
 * the record again, and hands an expired one to SignOut. They share the "console.sessions" records
 * in the store, and each write takes effect only with its Commit.
 */
#include "server/console/console_session.h"

#include "server/auth/secret_files.h"
#include "server/auth/token_service.h"

namespace server::console {

namespace {

// The idle limit runs from the record's "seen" and the longest from its "created"; passing either
// one ends the session.
constexpr int64_t kIdleMs = 30 * 60 * 1000;
constexpr int64_t kLongestMs = 12 * 60 * 60 * 1000;
constexpr int64_t kAttemptWindowMs = 10 * 60 * 1000;
constexpr int kAttemptsPerClient = 5;
constexpr int kAttemptsPerPeer = 50;  // all clients behind one proxy together
// "seen" is written at most about once a minute, so a busy page does not cost a write per request.
// It can therefore lag: after a write at 0:00 and a last request at 0:50, the idle limit runs from
// 0:00.
constexpr int64_t kTouchEveryMs = 60 * 1000;

// Splits "a=1; lexicarta_console=T" at the semicolons, skips leading spaces and answers "T". The
// prefix includes the "=", so a cookie whose name merely starts the same does not match. The first
// match wins, and "" means none.
std::string CookieToken(const Request& request) {
  const std::string& cookies = request.Header("cookie");
  std::string prefix = std::string(kSessionCookie) + "=";
  size_t at = 0;
  while (at < cookies.size()) {
    size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    std::string part = cookies.substr(at, end - at);
    size_t first = part.find_first_not_of(' ');
    if (first != std::string::npos && part.compare(first, prefix.size(), prefix) == 0) return part.substr(first + prefix.size());
    at = end + 1;
  }
  return "";
}

// The client as the nearest proxy saw it (the last X-Forwarded-For entry), on the peer's line.
std::string ClientKey(const Request& request) {
  // "a, b" gives "b", cut to 64 characters to bound the stored key. The port is dropped from the
  // peer because it differs between connections.
  std::string forwarded = request.Header("x-forwarded-for");
  size_t comma = forwarded.rfind(',');
  std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
  size_t first = last.find_first_not_of(' ');
  last = first == std::string::npos ? "" : last.substr(first, 64);
  return request.peer.substr(0, request.peer.rfind(':')) + "|" + last;
}

// Failures in the current window of `key`; counting one more when `fail`.
int Attempts(StoreTxn& txn, const std::string& key, int64_t now, bool fail) {
  // The window is fixed, not sliding: it starts at the first failure and the count restarts once
  // ten minutes have passed. A missing record reads as "since" 0 and so starts afresh; the fresh
  // count is stored only when `fail` is set.
  auto text = txn.KvGet("console.signin", key);
  json count = text ? json::parse(*text) : json::object();
  if (now - count.value("since", int64_t{0}) > kAttemptWindowMs) count = json{{"since", now}, {"failures", 0}};
  if (fail) {
    count["failures"] = count["failures"].get<int>() + 1;
    txn.KvPut("console.signin", key, count.dump());
  }
  return count["failures"].get<int>();
}

}  // namespace

std::optional<std::string> SignIn(ServerContext& context, const Request& request, const std::string& key,
                                  const std::string& name, int* status, std::string* error) {
  int64_t now = NowMillis();
  std::string client = "c|" + ClientKey(request);
  std::string peer = "p|" + request.peer.substr(0, request.peer.rfind(':'));
  auto txn = context.store->BeginWrite("~console");
  // The limits are tested before the key, so even the right key is refused while one holds. The
  // "c|" and "p|" prefixes keep the two kinds of count apart in one table.
  if (Attempts(*txn, client, now, false) >= kAttemptsPerClient || Attempts(*txn, peer, now, false) >= kAttemptsPerPeer) {
    *status = 429;
    *error = "Too many failed sign-ins: try again in ten minutes";
    return std::nullopt;
  }
  // The empty test keeps a server without a key from accepting an empty one.
  if (context.adminKey.empty() || !SecretEquals(key, context.adminKey)) {
    Attempts(*txn, client, now, true);
    Attempts(*txn, peer, now, true);
    // The failure path needs its own commit, or the two counts just raised would be lost.
    txn->Commit();
    *status = 401;
    *error = context.adminKey.empty() ? "This server has no operator key configured" : "Wrong operator key";
    return std::nullopt;
  }
  // A browser that never returns leaves its record behind, since FindSession only removes the one
  // it is asked for. Each successful sign-in clears such leftovers.
  for (const auto& [stale, text] : txn->KvList("console.sessions")) {
    json old = json::parse(text);
    if (now - old.value("seen", int64_t{0}) > kIdleMs || now - old.value("created", int64_t{0}) > kLongestMs)
      txn->KvDelete("console.sessions", stale);
  }
  std::string token = RandomBase64Url(32);
  json session{{"name", name}, {"csrf", RandomBase64Url(24)}, {"created", now}, {"seen", now}};
  txn->KvPut("console.sessions", HashHex(token), session.dump());
  txn->Commit();
  return token;
}

std::optional<Session> FindSession(ServerContext& context, const Request& request) {
  std::string token = CookieToken(request);
  // A token of 32 random bytes is 43 characters in Base64url, so anything over 100 is turned away
  // before hashing.
  if (token.empty() || token.size() > 100) return std::nullopt;
  std::string key = HashHex(token);
  std::optional<std::string> text;
  {
    // The read transaction is confined to this block so that it has ended before SignOut or the
    // update below opens a write one.
    auto txn = context.store->BeginRead();
    text = txn->KvGet("console.sessions", key);
  }
  if (!text) return std::nullopt;
  json session = json::parse(*text);
  int64_t now = NowMillis();
  int64_t seen = session.value("seen", int64_t{0});
  int64_t created = session.value("created", int64_t{0});
  if (now - seen > kIdleMs || now - created > kLongestMs) {
    SignOut(context, request);
    return std::nullopt;
  }
  if (now - seen > kTouchEveryMs) {
    session["seen"] = now;
    auto txn = context.store->BeginWrite("~console");
    txn->KvPut("console.sessions", key, session.dump());
    txn->Commit();
  }
  // The earlier limit counts: 11 h 50 min after sign-in, the session has 10 minutes left, not 30.
  return Session{session.value("name", ""), session.value("csrf", ""), std::min(now + kIdleMs, created + kLongestMs)};
}

void SignOut(ServerContext& context, const Request& request) {
  std::string token = CookieToken(request);
  if (token.empty()) return;
  auto txn = context.store->BeginWrite("~console");
  txn->KvDelete("console.sessions", HashHex(token));
  txn->Commit();
}

// A browser replaces a cookie only when name and path agree, so clearing uses the same Path as
// setting. Max-Age is the twelve-hour limit, 43200 seconds; the idle limit is kept by the server
// alone. Secure is added only behind TLS, because a browser would not return such a cookie over
// plain HTTP.
std::string SessionCookie(const Request& request, const std::string& token) {
  std::string cookie = std::string(kSessionCookie) + "=" + token + "; Path=/console; HttpOnly; SameSite=Strict";
  cookie += token.empty() ? "; Max-Age=0" : "; Max-Age=" + std::to_string(kLongestMs / 1000);
  if (request.Header("x-forwarded-proto") == "https") cookie += "; Secure";
  return cookie;
}

}  // namespace server::console
