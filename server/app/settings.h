// Settings of one server process: read from a JSON settings file, overridden by command-line
// options, or filled in by the embedding game. Secrets are named by file, never held here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "server/auth/identity_providers.h"

namespace server {

struct Settings {
  std::string listen = "127.0.0.1:8787";
  std::string store;           // "sqlite:PATH" or a PostgreSQL connection string; default in dataDir
  std::string dataDir = ".";
  std::string adminKeyFile;    // operator key; LEXICARTA_ADMIN_KEY when empty
  std::string signingKeyFile;  // default <dataDir>/signing.key
  std::string webApiKey;       // key of /v1/shortLinks; short links are refused while empty
  std::string linkDomain = "localhost:8787";
  std::string linkScheme = "https";
  std::string bucket = "lexicarta";
  std::string rulesFile;
  std::string seedDir;
  std::string sqliteSync = "normal";
  size_t maxBodyBytes = 16 * 1024 * 1024;
  int tokenSeconds = 3600;
  int workers = 8;
  int keepAliveSeconds = 30;
  bool createAdminKey = false;  // generate <dataDir>/admin.key when no key is configured
  IdentityProviders providers;  // where Facebook and Apple identities are checked

  // What clients may take from the HTTP front.
  int maxConnections = 20000;
  int maxConnectionsPerAddress = 256;  // 0: no cap
  int requestsPerSecondPerAddress = 200;  // 0: no cap
  int requestBurstPerAddress = 400;
  std::vector<std::string> trustedProxies = {"127.0.0.1", "::1"};
  size_t bodyBudgetBytes = 64 * 1024 * 1024;
  int headTimeoutSeconds = 10;
  int idleTimeoutSeconds = 60;
  int minBodyBytesPerSecond = 1024;

  // What one player may keep (the default rules' bounds, and the storage quota).
  long long maxCoins = 1000000000;
  int maxLevel = 10000;  // the catalogue's size with room to grow
  int maxNameLength = 64;
  size_t accountQuotaBytes = 512 * 1024;
  int refreshTokenDays = 90;  // a refresh token unused this long expires

  std::string StoreSpec() const;
  std::string SigningKeyPath() const;
};

// Reads a settings file over the defaults; false with *error for a missing file, bad JSON, an
// unknown key or a value of the wrong kind.
bool LoadSettingsFile(const std::string& path, Settings* settings, std::string* error);

}  // namespace server
