#include "server/auth/token_service.h"

#include <sodium.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "server/auth/secret_files.h"

namespace server {

namespace {

std::string Base64Url(const unsigned char* data, size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool FromBase64Url(const std::string& text, std::vector<unsigned char>* out) {
  out->resize(text.size());
  size_t length = 0;
  if (sodium_base642bin(out->data(), out->size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return false;
  out->resize(length);
  return true;
}

}  // namespace

int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TokenService::TokenService(Store& store, const std::string& signingKeyHex, int tokenSeconds)
    : store_(store), tokenSeconds_(tokenSeconds) {
  size_t length = 0;
  if (sodium_hex2bin(key_, sizeof key_, signingKeyHex.data(), signingKeyHex.size(), nullptr, &length, nullptr) != 0 ||
      length != sizeof key_) {
    // A key that is not 32 bytes of hex is stretched into one, so any secret text works.
    crypto_generichash(key_, sizeof key_, reinterpret_cast<const unsigned char*>(signingKeyHex.data()),
                       signingKeyHex.size(), nullptr, 0);
  }
}

std::string TokenService::IssueIdToken(const std::string& uid) const {
  int64_t now = NowMillis();
  std::string payload = nlohmann::json{{"uid", uid}, {"iat", now}, {"exp", now + tokenSeconds_ * 1000LL}}.dump();
  std::string body = Base64Url(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
  unsigned char mac[crypto_auth_BYTES];
  crypto_auth(mac, reinterpret_cast<const unsigned char*>(body.data()), body.size(), key_);
  return body + "." + Base64Url(mac, sizeof mac);
}

std::optional<std::string> TokenService::Verify(const std::string& idToken, int64_t* expiresAt) const {
  size_t dot = idToken.find('.');
  if (dot == std::string::npos || idToken.size() > 4096) return std::nullopt;
  std::string body = idToken.substr(0, dot);
  std::vector<unsigned char> mac;
  if (!FromBase64Url(idToken.substr(dot + 1), &mac) || mac.size() != crypto_auth_BYTES) return std::nullopt;
  if (crypto_auth_verify(mac.data(), reinterpret_cast<const unsigned char*>(body.data()), body.size(), key_) != 0)
    return std::nullopt;
  std::vector<unsigned char> raw;
  if (!FromBase64Url(body, &raw)) return std::nullopt;
  auto payload = nlohmann::json::parse(raw.begin(), raw.end(), nullptr, false);
  if (!payload.is_object() || !payload["uid"].is_string() || !payload["exp"].is_number_integer()) return std::nullopt;
  int64_t exp = payload["exp"].get<int64_t>();
  if (exp <= NowMillis()) return std::nullopt;
  if (expiresAt) *expiresAt = exp;
  return payload["uid"].get<std::string>();
}

IssuedTokens TokenService::SignUp() {
  IssuedTokens out;
  out.uid = RandomBase64Url(21);
  out.refreshToken = RandomBase64Url(32);
  out.idToken = IssueIdToken(out.uid);
  out.expiresIn = tokenSeconds_;
  auto txn = store_.BeginWrite("~accounts");
  txn->KvPut("accounts", out.uid, nlohmann::json{{"created", NowMillis()}, {"provider", "anonymous"}}.dump());
  txn->KvPut("refresh", HashHex(out.refreshToken), out.uid);
  txn->Commit();
  return out;
}

std::optional<IssuedTokens> TokenService::Refresh(const std::string& refreshToken) {
  if (refreshToken.empty() || refreshToken.size() > 256) return std::nullopt;
  auto txn = store_.BeginRead();
  auto uid = txn->KvGet("refresh", HashHex(refreshToken));
  if (!uid) return std::nullopt;
  IssuedTokens out;
  out.uid = *uid;
  out.refreshToken = refreshToken;
  out.idToken = IssueIdToken(*uid);
  out.expiresIn = tokenSeconds_;
  return out;
}

}  // namespace server
