// Anonymous accounts and their credentials: signed id tokens that expire, and refresh tokens
// (kept only as hashes) that give new id tokens. An account is bound at sign-up to the device
// it was made on; its tokens carry that device id, and the identities verified for it, to the
// access rules. Refresh tokens come in families: each use gives the next token of the family
// and retires the one used; presenting a retired token again (someone else holds a copy)
// revokes the whole family, and a family unused for some days expires.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "server/db/store.h"

namespace server {

// Whom a valid id token speaks for.
struct Identity {
  std::string uid;
  std::string deviceId;  // bound at sign-up; empty when none was given
  std::string fbId;      // identities verified for the account ("" when none)
  std::string appleId;
  std::string family;    // the refresh token family it was issued from
  int64_t expiresAt = 0;
};

struct IssuedTokens {
  std::string uid;
  std::string idToken;
  std::string refreshToken;
  int expiresIn = 0;
};

struct RefreshOutcome {
  std::optional<IssuedTokens> tokens;  // nothing: the token is unknown, expired or revoked
  std::string revokedFamily;           // set when this use revealed a copied token
};

class TokenService {
 public:
  // `signingKeyHex` is 32 bytes in hex.
  TokenService(Store& store, const std::string& signingKeyHex, int tokenSeconds, int refreshDays);

  // True for an id a device may be bound to: 1 to 128 letters, digits, '-' or '_'.
  static bool IsDeviceId(const std::string& deviceId);
  // `deviceId` empty: an account bound to no device.
  IssuedTokens SignUp(const std::string& deviceId);
  RefreshOutcome Refresh(const std::string& refreshToken);
  // The identity of a valid, unexpired id token of a family that is not revoked.
  std::optional<Identity> Verify(const std::string& idToken) const;
  std::string IssueIdToken(const Identity& identity) const;

  // A family revoked here or by another process: its id tokens stop working at once.
  void NoteRevoked(const std::string& family);
  // Loads the revocations recent enough that their id tokens could still be alive.
  void LoadRevoked();

 private:
  std::optional<Identity> VerifySignature(const std::string& idToken) const;
  IssuedTokens Issue(const Identity& identity, const std::string& refreshToken) const;
  RefreshOutcome Revoke(StoreTxn& txn, const std::string& family, const std::string& row);
  bool IsRevoked(const std::string& family) const;

  Store& store_;
  unsigned char key_[32];
  int tokenSeconds_;
  int64_t refreshMs_;
  // Tokens verified lately, so that a client's many requests check one signature once. Expiry
  // and revocation are still checked on every use.
  mutable std::mutex verifiedMutex_;
  mutable std::unordered_map<std::string, Identity> verified_;
  mutable std::mutex revokedMutex_;
  std::unordered_set<std::string> revoked_;
  std::atomic<bool> anyRevoked_{false};
};

int64_t NowMillis();

}  // namespace server
