/*
 * Issues and checks id tokens, and rotates refresh tokens through rows in the store. An id token
 * carries its claims under a MAC, so Verify needs no store access, only the in-memory cache and
 * the set of revoked families. A "refresh" row maps a token's hash to its family, and the
 * "families" row says which hash is current. Refresh moves that state forward or, on reuse,
 * revokes the family, recording it in the store before memory and other processes learn of it.
 */
#include "server/auth/token_service.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "server/auth/secret_files.h"
#include "server/db/bounded_json.h"

namespace server {

namespace {

using json = nlohmann::json;

std::string Base64Url(const unsigned char* data, size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Decoded bytes are fewer than the characters, so the text's size is room enough. Padding or any
// other foreign character makes it fail.
bool FromBase64Url(const std::string& text, std::vector<unsigned char>* out) {
  out->resize(text.size());
  size_t length = 0;
  if (sodium_base642bin(out->data(), out->size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return false;
  out->resize(length);
  return true;
}

// A missing row, or one that holds no object, reads as an empty object, so callers see absent
// fields.
json ParseStored(const std::optional<std::string>& text) {
  json value;
  if (text) ParseBoundedJson(*text, 4, &value);
  return value.is_object() ? value : json::object();
}

std::string TextOf(const json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The account's identity as its tokens carry it: the bound device and the verified identities.
Identity AccountIdentity(StoreTxn& txn, const std::string& uid, const std::string& family) {
  json account = ParseStored(txn.KvGet("accounts", uid));
  json identities = account.value("identities", json::object());
  if (!identities.is_object()) identities = json::object();
  // The expiry stays 0 because IssueIdToken sets its own from the clock.
  return Identity{uid, TextOf(account, "deviceId"), TextOf(identities, "fbId"), TextOf(identities, "appleId"), family, 0};
}

constexpr const char* kAuthChannel = "lexicarta_auth";

}  // namespace

// Wall-clock time, since the values are stored and compared again after a restart.
int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TokenService::TokenService(Store& store, const std::string& signingKeyHex, int tokenSeconds, int refreshDays)
    : store_(store), tokenSeconds_(tokenSeconds), refreshMs_(refreshDays * 86400000LL) {
  size_t length = 0;
  // The length test catches valid but short hex: "ab" decodes to a single byte. The same text
  // gives the same key at every start, so earlier tokens stay valid.
  if (sodium_hex2bin(key_, sizeof key_, signingKeyHex.data(), signingKeyHex.size(), nullptr, &length, nullptr) != 0 ||
      length != sizeof key_) {
    // A key that is not 32 bytes of hex is stretched into one, so any secret text works.
    crypto_generichash(key_, sizeof key_, reinterpret_cast<const unsigned char*>(signingKeyHex.data()),
                       signingKeyHex.size(), nullptr, 0);
  }
}

bool TokenService::IsDeviceId(const std::string& deviceId) {
  // The cast is needed because isalnum is undefined for negative values, which a char above 127
  // may have.
  return !deviceId.empty() && deviceId.size() <= 128 && std::all_of(deviceId.begin(), deviceId.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

// The token is the encoded claims, a dot and the encoded MAC. Times are in milliseconds, so 3600
// seconds put exp 3600000 after iat. Empty identities are left out and read back as "".
std::string TokenService::IssueIdToken(const Identity& identity) const {
  int64_t now = NowMillis();
  json claims{{"uid", identity.uid}, {"iat", now}, {"exp", now + tokenSeconds_ * 1000LL}, {"fam", identity.family}};
  if (!identity.deviceId.empty()) claims["dev"] = identity.deviceId;
  if (!identity.fbId.empty()) claims["fb"] = identity.fbId;
  if (!identity.appleId.empty()) claims["apple"] = identity.appleId;
  std::string payload = claims.dump();
  std::string body = Base64Url(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
  unsigned char mac[crypto_auth_BYTES];
  // The MAC covers the encoded text, so VerifySignature can check it before decoding anything.
  crypto_auth(mac, reinterpret_cast<const unsigned char*>(body.data()), body.size(), key_);
  return body + "." + Base64Url(mac, sizeof mac);
}

// Runs the signature check outside the lock, so threads do not wait for each other's hashing. Two
// may verify the same new token at once; emplace then keeps the first entry.
std::optional<Identity> TokenService::Verify(const std::string& idToken) const {
  constexpr size_t kRemembered = 8192;
  std::optional<Identity> identity;
  {
    std::lock_guard<std::mutex> lock(verifiedMutex_);
    if (auto it = verified_.find(idToken); it != verified_.end()) identity = it->second;
  }
  if (!identity) {
    identity = VerifySignature(idToken);
    if (!identity) return std::nullopt;
    std::lock_guard<std::mutex> lock(verifiedMutex_);
    // Emptying the whole cache bounds its memory and costs only repeated signature checks. Refused
    // tokens are never stored.
    if (verified_.size() >= kRemembered) verified_.clear();
    verified_.emplace(idToken, *identity);
  }
  // Checked for remembered tokens too, as either may have changed since the token was stored.
  if (identity->expiresAt <= NowMillis() || IsRevoked(identity->family)) return std::nullopt;
  return identity;
}

// Rejects oversized text before decoding, and parses the claims only once the MAC holds.
std::optional<Identity> TokenService::VerifySignature(const std::string& idToken) const {
  size_t dot = idToken.find('.');
  if (dot == std::string::npos || idToken.size() > 4096) return std::nullopt;
  std::string body = idToken.substr(0, dot);
  std::vector<unsigned char> mac;
  // The exact size matters, because crypto_auth_verify reads that many bytes whatever the vector
  // holds.
  if (!FromBase64Url(idToken.substr(dot + 1), &mac) || mac.size() != crypto_auth_BYTES) return std::nullopt;
  if (crypto_auth_verify(mac.data(), reinterpret_cast<const unsigned char*>(body.data()), body.size(), key_) != 0)
    return std::nullopt;
  std::vector<unsigned char> raw;
  if (!FromBase64Url(body, &raw)) return std::nullopt;
  json claims;
  ParseBoundedJson(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()), 2, &claims);
  // Indexing a non-const object adds a null for a missing name, so an absent claim fails its type
  // test.
  if (!claims.is_object() || !claims["uid"].is_string() || !claims["exp"].is_number_integer()) return std::nullopt;
  return Identity{claims["uid"], TextOf(claims, "dev"), TextOf(claims, "fb"), TextOf(claims, "apple"),
                  TextOf(claims, "fam"), claims["exp"].get<int64_t>()};
}

IssuedTokens TokenService::Issue(const Identity& identity, const std::string& refreshToken) const {
  return IssuedTokens{identity.uid, IssueIdToken(identity), refreshToken, tokenSeconds_};
}

// Writes the account, its first family and the refresh row in one transaction, so none exists
// without the others. The store gets only the hash; the token itself goes to the caller.
IssuedTokens TokenService::SignUp(const std::string& deviceId) {
  std::string uid = RandomBase64Url(21);
  std::string family = RandomHex(12);
  std::string refreshToken = RandomBase64Url(32);
  std::string row = HashHex(refreshToken);
  int64_t now = NowMillis();
  json account{{"created", now}, {"provider", "anonymous"}};
  if (!deviceId.empty()) account["deviceId"] = deviceId;
  auto txn = store_.BeginWrite("~accounts/" + uid);
  txn->KvPut("accounts", uid, account.dump());
  txn->KvPut("families", family, json{{"uid", uid}, {"current", row}, {"previous", ""}, {"used", now}}.dump());
  txn->KvPut("refresh", row, family);
  txn->Commit();
  return Issue(Identity{uid, deviceId, "", "", family, 0}, refreshToken);
}

// Exchanges the current token for the next one. After A gives B, B's hash is current and A's is
// previous; A shown again differs from current and revokes the family, while B gives C.
RefreshOutcome TokenService::Refresh(const std::string& refreshToken) {
  if (refreshToken.empty() || refreshToken.size() > 256) return {};
  std::string row = HashHex(refreshToken);
  std::optional<std::string> family;
  {
    // This read only finds which family to lock. It ends before the write begins, and the family's
    // state is read afresh inside the write, since another use may have come in between.
    auto read = store_.BeginRead();
    family = read->KvGet("refresh", row);
  }
  if (!family) return {};
  // One use of a family at a time: of two uses of one token, the second is a reuse.
  auto txn = store_.BeginWrite("~families/" + *family);
  json state = ParseStored(txn->KvGet("families", *family));
  std::string uid = TextOf(state, "uid");
  if (uid.empty() || state.value("revoked", false)) return {};
  if (TextOf(state, "current") != row) return Revoke(*txn, *family, row);
  int64_t now = NowMillis();
  // The period counts from the last exchange, not from sign-up. A missing time reads as 0 and so
  // counts as expired.
  if (now - state.value("used", int64_t{0}) > refreshMs_) {
    txn->KvDelete("refresh", row);
    txn->KvDelete("families", *family);
    txn->Commit();
    return {};
  }
  std::string next = RandomBase64Url(32);
  std::string nextRow = HashHex(next);
  // The token being exchanged keeps its row as the new previous, so its return can be recognised;
  // only the one before it is dropped.
  if (std::string previous = TextOf(state, "previous"); !previous.empty()) txn->KvDelete("refresh", previous);
  txn->KvPut("refresh", nextRow, *family);
  txn->KvPut("families", *family, json{{"uid", uid}, {"current", nextRow}, {"previous", row}, {"used", now}}.dump());
  // Read anew at each exchange, so identities linked since the last token appear in the next one.
  Identity identity = AccountIdentity(*txn, uid, *family);
  txn->Commit();
  return RefreshOutcome{Issue(identity, next), ""};
}

// A token already exchanged came again: two holders of one token. Neither may go on.
RefreshOutcome TokenService::Revoke(StoreTxn& txn, const std::string& family, const std::string& row) {
  json state = ParseStored(txn.KvGet("families", family));
  for (const char* which : {"current", "previous"}) {
    if (std::string stale = TextOf(state, which); !stale.empty()) txn.KvDelete("refresh", stale);
  }
  txn.KvDelete("refresh", row);
  // The family row stays, marked: a request that looked up its family before the refresh rows
  // went, and then waited for the write, is stopped by this flag.
  state["revoked"] = true;
  txn.KvPut("families", family, state.dump());
  // The time lets LoadRevoked tell when the entry is no longer needed.
  txn.KvPut("revoked", family, std::to_string(NowMillis()));
  txn.Commit();
  NoteRevoked(family);
  // Announced after the commit, so a process that hears of the family can find the revocation
  // stored.
  store_.Publish(kAuthChannel, family);
  return RefreshOutcome{std::nullopt, family};
}

void TokenService::NoteRevoked(const std::string& family) {
  std::lock_guard<std::mutex> lock(revokedMutex_);
  revoked_.insert(family);
  // Set after the insert and under the lock, so a reader that sees it then takes the lock and
  // finds the family.
  anyRevoked_ = true;
}

bool TokenService::IsRevoked(const std::string& family) const {
  // While nothing has been revoked, the atomic flag spares each Verify the mutex.
  if (!anyRevoked_ || family.empty()) return false;
  std::lock_guard<std::mutex> lock(revokedMutex_);
  return revoked_.count(family) > 0;
}

void TokenService::LoadRevoked() {
  // Id tokens of a family were issued before its revocation, so after one token lifetime they have
  // expired; a minute is added to spare. With 3600 seconds, entries older than 3660000 ms are
  // stale.
  int64_t horizon = NowMillis() - tokenSeconds_ * 1000LL - 60000;
  std::vector<std::string> stale;
  {
    auto txn = store_.BeginRead();
    for (const auto& [family, at] : txn->KvList("revoked")) {
      // Text that is no number reads as 0 and is cleared away as stale.
      if (std::atoll(at.c_str()) >= horizon)
        NoteRevoked(family);
      else
        stale.push_back(family);
    }
  }
  if (stale.empty()) return;
  // Deletes only after the read transaction has closed, and opens a write only when there is
  // something to delete.
  auto txn = store_.BeginWrite("~revoked");
  for (const auto& family : stale) txn->KvDelete("revoked", family);
  txn->Commit();
}

}  // namespace server
