// Checks the identities a player links before they count: a Facebook access token is shown to
// the provider's Graph API, whose answer names the account; an Apple identity token is a JWT
// signed with one of the provider's keys (RS256 only), issued by the provider for our service id,
// not expired, and carrying the nonce of the sign-in it answers. The provider's key set is
// fetched when a token names a key not seen yet (at most once a minute) and kept.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/auth/identity_providers.h"

namespace server {

struct VerifiedIdentity {
  std::string id;     // the provider's user id
  std::string email;  // when the provider vouches for one
  std::string error;  // why the identity does not count
  bool Ok() const { return error.empty() && !id.empty(); }
};

class IdentityVerifier {
 public:
  explicit IdentityVerifier(IdentityProviders providers) : providers_(std::move(providers)) {}

  VerifiedIdentity CheckFacebookToken(const std::string& accessToken) const;
  // `now` in seconds since 1970.
  VerifiedIdentity CheckAppleToken(const std::string& idToken, const std::string& nonce, int64_t now);

  const IdentityProviders& Providers() const { return providers_; }

 private:
  std::optional<nlohmann::json> AppleKey(const std::string& keyId, int64_t now);

  IdentityProviders providers_;
  std::mutex keysMutex_;
  nlohmann::json keys_ = nlohmann::json::array();
  int64_t keysFetchedAt_ = 0;
};

// Base64url without padding (as JWTs use it); nothing for text that is not such.
std::optional<std::string> DecodeBase64Url(std::string_view text);
// Whether `signature` is an RS256 signature of `signedText` by the RSA key (modulus `n`,
// exponent `e`, big-endian bytes).
bool VerifyRs256(std::string_view signedText, std::string_view signature, std::string_view n, std::string_view e);

}  // namespace server
