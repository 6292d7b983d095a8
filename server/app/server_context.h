// Everything one server process shares between its handlers: settings, the store, the
// database and its rules, credentials, and the hubs that feed event streams.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "server/app/settings.h"
#include "server/auth/identity_verifier.h"
#include "server/auth/token_service.h"
#include "server/db/tree_database.h"
#include "server/http/http_message.h"
#include "server/rules/access_rules.h"

namespace server {

class ChangeHub;
class PushHub;

struct Caller {
  bool admin = false;
  bool badToken = false;  // a credential was sent and is not valid
  // null, or {"uid", "provider", and when known "deviceId", "fbId", "appleId"}: `auth` in the rules
  json auth;
  int64_t expiresAt = 0;
  std::string family;  // refresh token family of the credential
};

class ServerContext {
 public:
  // Opens the store, loads rules and secrets, seeds content; nullptr with *error on failure.
  static std::unique_ptr<ServerContext> Create(const Settings& settings, std::string* error);
  ~ServerContext();

  Caller Identify(const Request& request) const;
  // A refresh token family was revoked (here or in another process): its id tokens stop
  // working and its streams end with auth_revoked.
  void Revoked(const std::string& family);
  std::string LinkDomain() const;
  void SetLinkDomain(const std::string& domain);

  Settings settings;
  std::unique_ptr<Store> store;
  std::unique_ptr<AccessRules> rules;
  std::unique_ptr<TreeDatabase> db;
  std::unique_ptr<TokenService> tokens;
  std::unique_ptr<IdentityVerifier> identities;
  std::string adminKey;  // empty: operator calls are refused
  std::string origin;    // identifies this process in messages between processes
  std::unique_ptr<ChangeHub> changes;
  std::unique_ptr<PushHub> push;

 private:
  ServerContext() = default;
  void Tick();

  mutable std::mutex linkMutex_;
  std::string linkDomain_;
  std::mutex tickMutex_;
  std::condition_variable tickWake_;
  bool ticking_ = false;
  std::thread ticker_;
};

// The bounds of player records in the settings, as the default rules take them.
RecordBounds Bounds(const Settings& settings);

// The whole request router: one call per request.
void HandleRequest(ServerContext& context, const Request& request, Response& response);

// Seeds storage objects, configuration and adverts from a seed folder (see the protocol).
bool SeedFromFolder(ServerContext& context, const std::string& folder, std::string* error);
void EnsureDefaultConfig(Store& store);

}  // namespace server
