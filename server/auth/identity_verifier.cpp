/*
 * Turns a provider's token into a user id or a reason for refusal. An Apple token is split and
 * decoded, must name RS256, is matched to a key by its key id, has its signature checked, and only
 * then are its claims compared with this sign-in. For Facebook the Graph API's answer decides, and
 * the id comes from that answer. The one state that changes is the cached Apple key set with its
 * fetch time, shared by callers under one mutex.
 */
#include "server/auth/identity_verifier.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

#include "server/auth/provider_fetch.h"
#include "server/http/http_message.h"

namespace server {

using nlohmann::json;

namespace {

// Tokens can name made-up key ids, so this bounds how often they can cause a fetch.
constexpr int64_t kKeyRefetchSeconds = 60;
// Allowed only for an issue time ahead of our clock; expiry is compared without any allowance.
constexpr int64_t kClockSkewSeconds = 300;

VerifiedIdentity Refused(std::string why) {
  VerifiedIdentity identity;
  identity.error = std::move(why);
  return identity;
}

// A missing member and one of another type both read as "", so callers need to test only for
// emptiness.
std::string Text(const json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// A JWT's three parts, decoded; nothing when it is not one.
struct Jwt {
  json header, claims;
  // signedText keeps the encoded header and claims with the dot between them, because the
  // signature covers those exact characters; JSON written out again could differ.
  std::string signedText, signature;
};

// Wants exactly two dots. In "aa.bb.cc" first is 2 and second is 5, so the parts are "aa", "bb"
// and "cc", and signedText is "aa.bb".
std::optional<Jwt> ParseJwt(const std::string& token) {
  const size_t first = token.find('.');
  // With no first dot, npos is passed on: first + 1 would wrap to 0 and search from the start
  // again.
  const size_t second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return std::nullopt;
  auto header = DecodeBase64Url(std::string_view(token).substr(0, first));
  auto claims = DecodeBase64Url(std::string_view(token).substr(first + 1, second - first - 1));
  auto signature = DecodeBase64Url(std::string_view(token).substr(second + 1));
  if (!header || !claims || !signature) return std::nullopt;
  // With exceptions turned off, bad JSON parses to a discarded value, which the object test below
  // turns away.
  Jwt jwt{json::parse(*header, nullptr, false), json::parse(*claims, nullptr, false), token.substr(0, second),
          *signature};
  if (!jwt.header.is_object() || !jwt.claims.is_object()) return std::nullopt;
  return jwt;
}

// A JWT's audience may be one string or an array of them; in an array one match is enough and
// entries of other types are skipped.
bool AudienceHolds(const json& audience, const std::string& clientId) {
  if (audience.is_string()) return audience.get<std::string>() == clientId;
  if (!audience.is_array()) return false;
  for (const json& entry : audience)
    if (entry.is_string() && entry.get<std::string>() == clientId) return true;
  return false;
}

// What is wrong with the token's claims for this sign-in, or "" when nothing is.
std::string ClaimProblem(const json& claims, const IdentityProviders& providers, const std::string& nonce, int64_t now) {
  if (Text(claims, "iss") != providers.appleIssuer) return "the token was issued by someone else";
  if (!claims.contains("aud") || !AudienceHolds(claims["aud"], providers.appleClientId))
    return "the token is meant for another service";
  // An expiry equal to now is already too late: at 1000, 1000 is refused and 1001 passes.
  if (!claims.contains("exp") || !claims["exp"].is_number() || claims["exp"].get<double>() <= static_cast<double>(now))
    return "the token has expired";
  // The issue time is optional. At 1000, a token issued at 1300 passes and one issued at 1301 does
  // not.
  if (claims.contains("iat") && claims["iat"].is_number() &&
      claims["iat"].get<double>() > static_cast<double>(now + kClockSkewSeconds))
    return "the token was issued in the future";
  // An empty expected nonce is refused first, since a token without a nonce also reads as "" and
  // would match it.
  if (nonce.empty() || Text(claims, "nonce") != nonce) return "the token answers another sign-in";
  if (Text(claims, "sub").empty()) return "the token names no user";
  return "";
}

}  // namespace

// Gathers 6 bits per character and emits a byte whenever 8 are held. "TWE" is 19, 22, 4: 18 bits,
// giving the bytes "Ma" with 2 bits left over and dropped. Trailing '=' is tolerated.
std::optional<std::string> DecodeBase64Url(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
  };
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // One character beyond a group of four carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) return std::nullopt;
    // Old bits run off the top, which is well defined for unsigned; at most 12 low bits are still
    // wanted.
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Builds a public key from the two numbers, then verifies with SHA-256. Any OpenSSL failure counts
// as a bad signature, and the owning pointers free what was made on every return.
bool VerifyRs256(std::string_view signedText, std::string_view signature, std::string_view n, std::string_view e) {
  using Bignum = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
  auto bytes = [](std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  Bignum modulus(BN_bin2bn(bytes(n), static_cast<int>(n.size()), nullptr), BN_free);
  Bignum exponent(BN_bin2bn(bytes(e), static_cast<int>(e.size()), nullptr), BN_free);
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  if (!modulus || !exponent || !build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) ||
      !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()))
    return false;
  // The builder refers to the two numbers without copying them, so they must still be alive here.
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()), OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr),
                                                                       EVP_PKEY_CTX_free);
  EVP_PKEY* raw = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
      EVP_PKEY_fromdata(context.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
    return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // RSA keys default to PKCS#1 v1.5 padding, which is what RS256 means. Only 1 is success: errors
  // may be negative, so a plain truth test would accept them.
  return digest && EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
         EVP_DigestVerify(digest.get(), bytes(signature), signature.size(), bytes(signedText), signedText.size()) == 1;
}

VerifiedIdentity IdentityVerifier::CheckFacebookToken(const std::string& accessToken) const {
  if (accessToken.empty()) return Refused("no access token");
  ProviderAnswer answer = ProviderGet(providers_.facebookGraphUrl + "/me?fields=id&access_token=" + UrlEncode(accessToken));
  // Kept apart from a refusal, so the message tells an outage from a bad token.
  if (answer.status == 0) return Refused("Facebook could not be reached: " + answer.error);
  json me = json::parse(answer.body, nullptr, false);
  if (answer.status != 200 || !me.is_object() || Text(me, "id").empty()) return Refused("Facebook refused the access token");
  VerifiedIdentity identity;
  identity.id = Text(me, "id");
  return identity;
}

// Looks in the cached set first and fetches at most once per call. After a fetch at 1000, an
// unknown id gets nothing at 1059 and causes a new fetch at 1060.
std::optional<json> IdentityVerifier::AppleKey(const std::string& keyId, int64_t now) {
  // Held during the fetch too, so callers that wait meanwhile find the new keys instead of
  // fetching them again.
  std::lock_guard lock(keysMutex_);
  auto find = [&]() -> std::optional<json> {
    for (const json& key : keys_)
      if (key.is_object() && Text(key, "kid") == keyId) return key;
    return std::nullopt;
  };
  if (auto key = find()) return key;
  if (now - keysFetchedAt_ < kKeyRefetchSeconds) return std::nullopt;
  // Set before the request, so a failed fetch also counts towards the wait.
  keysFetchedAt_ = now;
  ProviderAnswer answer = ProviderGet(providers_.appleKeysUrl);
  json set = json::parse(answer.body, nullptr, false);
  // A failed or malformed answer leaves the old keys in use.
  if (answer.status == 200 && set.is_object() && set.contains("keys") && set["keys"].is_array()) keys_ = set["keys"];
  return find();
}

VerifiedIdentity IdentityVerifier::CheckAppleToken(const std::string& idToken, const std::string& nonce, int64_t now) {
  if (providers_.appleClientId.empty()) return Refused("Sign in with Apple is not set up");
  std::optional<Jwt> jwt = ParseJwt(idToken);
  if (!jwt) return Refused("the identity token is not a signed token");
  // The algorithm is fixed here, so the token's own header cannot choose a weaker one.
  if (Text(jwt->header, "alg") != "RS256") return Refused("the identity token is not signed with RS256");
  std::optional<json> key = AppleKey(Text(jwt->header, "kid"), now);
  if (!key || Text(*key, "kty") != "RSA") return Refused("the identity token names no key of the provider");
  std::optional<std::string> n = DecodeBase64Url(Text(*key, "n")), e = DecodeBase64Url(Text(*key, "e"));
  if (!n || !e || !VerifyRs256(jwt->signedText, jwt->signature, *n, *e))
    return Refused("the identity token's signature does not hold");
  if (std::string problem = ClaimProblem(jwt->claims, providers_, nonce, now); !problem.empty()) return Refused(problem);
  VerifiedIdentity identity;
  identity.id = Text(jwt->claims, "sub");
  identity.email = Text(jwt->claims, "email");
  return identity;
}

}  // namespace server
