// A small stand-in for the identity providers, on a loopback port, for the sign-in tests: the
// Facebook device login (a code, then pending polls until the test approves a token), the Graph
// answers for known tokens ("/me" with its fields, "me/picture"), the app-activation call, and
// Sign in with Apple's key set with identity tokens it signs itself (RS256 with a key made at
// start), including expired, wrong-audience and badly signed ones.
#pragma once

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "server/auth/identity_providers.h"
#include "server/http/http_message.h"
#include "support/loopback_http_server.h"

namespace testing_support {

// Plays both identity providers from one loopback server, so sign-in code can run against real
// HTTP without leaving the machine. A test takes the addresses from Providers(), registers
// accounts or approves a login, and mints Apple tokens; the server's threads then answer from that
// state in Answer, which tells the calls apart by path. The RSA key ties the Apple side together:
// tokens are signed with it, and its public half is what the key set publishes. The mutex guards
// the accounts, the approved token and the activation count, which the test and the server threads
// share.
class StandInProvider {
 public:
  static constexpr const char* kAppId = "1234567";
  static constexpr const char* kClientToken = "client-token";
  static constexpr const char* kUserCode = "K7Q2PX";
  static constexpr const char* kAppleClientId = "app.lexicarta.signin";
  // Minted tokens carry this as "iss" and Providers() hands out the same text, so the two agree
  // unless WrongIssuer is asked for.
  static constexpr const char* kAppleIssuer = "https://appleid.stand-in";

  struct FacebookAccount {
    std::string id, name, email, picture;
  };
  // What a minted Apple token gets wrong.
  enum class Flaw { None, Expired, WrongAudience, BadSignature, WrongNonce, WrongIssuer };

  // Members are built in the order of their declaration, so the key, the mutex and the accounts
  // exist before http_ starts accepting requests that use them.
  StandInProvider()
      : key_(EVP_RSA_gen(2048), EVP_PKEY_free),
        http_([this](const LoopbackRequest& request, LoopbackReply& reply) { Answer(request, reply); }) {}

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(http_.Port()); }
  server::IdentityProviders Providers() const {
    server::IdentityProviders providers;
    providers.facebookGraphUrl = Url();
    providers.appleAuthorizeUrl = Url() + "/auth/authorize";
    providers.appleKeysUrl = Url() + "/auth/keys";
    providers.appleIssuer = kAppleIssuer;
    providers.appleClientId = kAppleClientId;
    return providers;
  }

  void AddFacebookAccount(const std::string& token, FacebookAccount account) {
    std::lock_guard lock(mutex_);
    // Adding a token a second time replaces its account.
    accounts_[token] = std::move(account);
  }
  // The next poll of the device login answers this token.
  void ApproveDeviceLogin(const std::string& token) {
    std::lock_guard lock(mutex_);
    // Only one approval is held: a second one before the next poll replaces the first.
    approved_ = token;
  }

  // An Apple identity token for `subject`, answering the sign-in of `nonce`.
  std::string MintAppleToken(const std::string& subject, const std::string& nonce, Flaw flaw = Flaw::None,
                             const std::string& email = "") const {
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
    // Each flaw spoils a single thing and leaves the rest valid, so a refusal can be traced to one
    // check. An expired token ended 60 s ago and was issued 700 s ago, so it still had a plausible
    // lifetime of 640 s.
    nlohmann::json claims = {{"iss", flaw == Flaw::WrongIssuer ? "https://someone.else" : kAppleIssuer},
                             {"aud", flaw == Flaw::WrongAudience ? "another.service" : kAppleClientId},
                             {"exp", flaw == Flaw::Expired ? now - 60 : now + 600},
                             {"iat", flaw == Flaw::Expired ? now - 700 : now},
                             {"sub", subject},
                             {"nonce", flaw == Flaw::WrongNonce ? "not-" + nonce : nonce}};
    if (!email.empty()) claims["email"] = email;
    const std::string signedText = Encode(R"({"alg":"RS256","kid":"stand-in-1","typ":"JWT"})") + "." + Encode(claims.dump());
    std::string signature = Sign(signedText);
    // Changes one byte after signing. The length and the encoding stay right, so the token still
    // parses and only the signature check can fail.
    if (flaw == Flaw::BadSignature) signature[signature.size() / 2] ^= 0x5A;
    return signedText + "." + Encode(signature);
  }

  int ActivationsSeen() const {
    std::lock_guard lock(mutex_);
    return activations_;
  }

 private:
  // Base64url without padding, as JWTs and JWKs need it. The single byte 0xFF gives 255 >> 2 = 63,
  // "_", and then its last two bits shifted up by 4, 48, "w": "_w".
  static std::string Encode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
      // Old bits may fall off the top: at most 4 were left over, so only the lowest 12 still
      // matter.
      bits = (bits << 8) | c;
      count += 8;
      while (count >= 6) {
        count -= 6;
        out += alphabet[(bits >> count) & 63];
      }
    }
    if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
    return out;
  }
  std::string Sign(const std::string& text) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key_.get());
    // With no output buffer this call only reports the largest signature size; the second call
    // signs and sets the real length, to which the string is cut.
    EVP_DigestSign(md.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string signature(length, '\0');
    EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(text.data()), text.size());
    signature.resize(length);
    return signature;
  }
  // Gives one public number of the key as big-endian bytes without leading zeros, base64url
  // encoded, which is the form a JWK wants for "n" and "e".
  std::string KeyPart(const char* name) const {
    BIGNUM* number = nullptr;
    // OpenSSL allocates the number because the pointer starts as null, so it has to be freed here.
    EVP_PKEY_get_bn_param(key_.get(), name, &number);
    std::string bytes(static_cast<size_t>(BN_num_bytes(number)), '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(number);
    return Encode(bytes);
  }

  static void Json(LoopbackReply& reply, int status, const nlohmann::json& body) {
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = body.dump();
  }
  static nlohmann::json GraphError(const std::string& message, int code, int subcode = 0) {
    nlohmann::json error = {{"message", message}, {"code", code}};
    // A subcode of zero means none, and the field is left out.
    if (subcode) error["error_subcode"] = subcode;
    return {{"error", error}};
  }

  void Answer(const LoopbackRequest& request, LoopbackReply& reply) {
    const size_t question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    auto fields = server::ParseQueryString(question == std::string::npos ? "" : request.target.substr(question + 1));
    // Parameters may come in the query or in a form body; where both name the same field, the body
    // wins.
    for (auto& [name, value] : server::ParseQueryString(request.body)) fields[name] = value;
    std::lock_guard lock(mutex_);
    if (path == "/auth/keys") {
      // The key set needs no access token. Its "kid" must stay equal to the one in the header that
      // MintAppleToken writes, or a verifier cannot pair token and key.
      return Json(reply, 200, {{"keys", {{{"kty", "RSA"}, {"kid", "stand-in-1"}, {"use", "sig"}, {"alg", "RS256"},
                                          {"n", KeyPart(OSSL_PKEY_PARAM_RSA_N)}, {"e", KeyPart(OSSL_PKEY_PARAM_RSA_E)}}}}});
    }
    // The app token is the id and the client token joined by a bar: "1234567|client-token".
    const bool appToken = fields["access_token"] == std::string(kAppId) + "|" + kClientToken;
    if (path == "/device/login" || path == "/device/login_status" || path == "/" + std::string(kAppId) + "/activities") {
      if (!appToken) return Json(reply, 400, GraphError("Invalid OAuth access token.", 190));
      if (path == "/device/login")
        return Json(reply, 200, {{"code", "device-code-1"}, {"user_code", kUserCode},
                                 {"verification_uri", "https://www.facebook.com/device"}, {"expires_in", 420}, {"interval", 1}});
      // Of the three paths only the activities call is left besides the status poll.
      if (path != "/device/login_status") {
        ++activations_;
        return Json(reply, 200, {{"success", true}});
      }
      if (approved_.empty()) return Json(reply, 400, GraphError("authorization pending", 31, 1349174));
      // The exchange empties the approval as it is handed out, so one approval answers one poll
      // and the next is pending again.
      return Json(reply, 200, {{"access_token", std::exchange(approved_, "")}, {"expires_in", 5183944}});
    }
    // From here on the token must be a registered account's; an unknown one gets the same error as
    // a wrong app token.
    auto account = accounts_.find(fields["access_token"]);
    if (account == accounts_.end()) return Json(reply, 400, GraphError("Invalid OAuth access token.", 190));
    if (path == "/me/picture") return Json(reply, 200, {{"data", {{"url", account->second.picture}, {"width", 200}}}});
    if (path != "/me") return Json(reply, 404, GraphError("Unknown path", 803));
    nlohmann::json me = {{"id", account->second.id}};
    // Name and email are returned only when the "fields" parameter asks for them, and an account
    // without an email leaves the key out altogether.
    if (fields["fields"].find("name") != std::string::npos) me["name"] = account->second.name;
    if (fields["fields"].find("email") != std::string::npos && !account->second.email.empty())
      me["email"] = account->second.email;
    Json(reply, 200, me);
  }

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
  mutable std::mutex mutex_;
  std::map<std::string, FacebookAccount> accounts_;
  std::string approved_;
  int activations_ = 0;
  LoopbackHttpServer http_;  // last: it stops before the state it answers from goes
};

}  // namespace testing_support
