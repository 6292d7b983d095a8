// Anonymous accounts and their credentials: signed id tokens that expire, and refresh tokens
// (kept only as hashes) that give new id tokens.
#pragma once

#include <optional>
#include <string>

#include "server/db/store.h"

namespace server {

struct IssuedTokens {
  std::string uid;
  std::string idToken;
  std::string refreshToken;
  int expiresIn = 0;
};

class TokenService {
 public:
  // `signingKeyHex` is 32 bytes in hex.
  TokenService(Store& store, const std::string& signingKeyHex, int tokenSeconds);

  IssuedTokens SignUp();
  // Nothing when the refresh token is unknown.
  std::optional<IssuedTokens> Refresh(const std::string& refreshToken);
  // The account id of a valid, unexpired id token; *expiresAt gets its expiry (ms).
  std::optional<std::string> Verify(const std::string& idToken, int64_t* expiresAt = nullptr) const;
  std::string IssueIdToken(const std::string& uid) const;

 private:
  Store& store_;
  unsigned char key_[32];
  int tokenSeconds_;
};

int64_t NowMillis();

}  // namespace server
