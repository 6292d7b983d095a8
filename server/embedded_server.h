// The backend as a library: the game starts it in-process on a loopback port with an SQLite
// file in its data folder. Secrets are generated into that folder on first start.
#pragma once

#include <memory>
#include <string>

#include "server/auth/identity_providers.h"

namespace server {

struct EmbeddedOptions {
  std::string dataDir;                 // SQLite file, signing key, admin key live here (created if missing)
  std::string listen = "127.0.0.1:0";  // port 0 = pick a free loopback port
  std::string seedDir;                 // optional: content to seed on first start (see docs/backend-protocol.md)
  IdentityProviders providers;         // where linked Facebook and Apple identities are checked
};

class EmbeddedServer {
 public:
  // Starts serving on a background thread; nullptr and *error filled when it cannot.
  static std::unique_ptr<EmbeddedServer> Start(const EmbeddedOptions& options, std::string* error);
  ~EmbeddedServer();  // stops and joins
  int Port() const;
  std::string BaseUrl() const;  // "http://127.0.0.1:<port>"
  std::string AdminKey() const;
  std::string WebApiKey() const;
  std::string Bucket() const;
  std::string LinkDomain() const;

  struct Impl;

 private:
  explicit EmbeddedServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
