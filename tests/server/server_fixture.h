// Starts a server on a loopback port over SQLite or a fresh PostgreSQL database and talks to it
// over HTTP as the game and the operators would.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/app/server_runner.h"
#include "server/http/http_client.h"

namespace server::testing {

enum class StoreKind { kSqlite, kPostgres };
std::string StoreName(StoreKind kind);

struct Player {
  std::string uid;
  std::string token;
  std::string deviceId;
  std::string refreshToken;
};

class TestServer {
 public:
  // Fails the current test when the server cannot start. `storeSpec` empty: a new store of `kind`.
  // `adjust` may change the settings before the server starts.
  explicit TestServer(StoreKind kind, const std::string& storeSpec = "", const std::string& rulesText = "",
                      int tokenSeconds = 3600, const std::function<void(Settings&)>& adjust = nullptr);
  ~TestServer();

  bool Ok() const { return runner_ != nullptr; }
  int Port() const { return runner_->Port(); }
  ServerContext& Context() { return runner_->Context(); }
  const std::string& StoreSpec() const { return storeSpec_; }
  const std::string& DataDir() const { return dataDir_; }
  static constexpr const char* kAdminKey = "test-operator-key";
  static constexpr const char* kWebApiKey = "test-web-key";

  HttpResult Call(const std::string& method, const std::string& target, const std::string& body = "",
                  const std::string& token = "");
  HttpResult Admin(const std::string& method, const std::string& target, const std::string& body = "") {
    return Call(method, target, body, kAdminKey);
  }
  // A new anonymous account bound to `deviceId` (a fresh one when empty).
  Player SignUp(const std::string& deviceId = "");

 private:
  std::string dataDir_;
  std::string storeSpec_;
  std::unique_ptr<ServerRunner> runner_;
  std::unique_ptr<HttpClient> client_;
};

// "a b" -> "a%20b"; JSON-quotes a text for query parameters ("\"DeviceId\"" encoded).
std::string Q(const std::string& jsonText);
nlohmann::json Json(const HttpResult& result);
std::string TempDir(const std::string& tag);
// A PostgreSQL connection string for a fresh database, or fails the test loudly.
std::string PostgresOrFail();

}  // namespace server::testing
