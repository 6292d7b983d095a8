/*
 * Prepares a data directory and settings, starts a server through ServerRunner and sends it HTTP
 * requests. The constructor writes the key and rules files, chooses the store, lets the test
 * adjust the settings and only then creates the runner and its client. If a step fails, both stay
 * null: Ok returns false and Call gives back an empty result. SignUp goes through Call and turns
 * the reply into a Player.
 */
#include "server_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "pg_cluster.h"
#include "server/http/http_message.h"

namespace server::testing {

std::string StoreName(StoreKind kind) { return kind == StoreKind::kSqlite ? "Sqlite" : "Postgres"; }

std::string TempDir(const std::string& tag) {
  // The generator is static so that repeated calls in one process differ; the process id in the
  // name keeps parallel test processes apart.
  static std::mt19937_64 random{std::random_device{}()};
  auto dir = std::filesystem::temp_directory_path() /
             ("lexicarta-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000000));
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string PostgresOrFail() {
  std::string error;
  std::string spec = NewPostgresDatabase(&error);
  if (spec.empty()) ADD_FAILURE() << "PostgreSQL could not be started for the tests: " << error;
  return spec;
}

TestServer::TestServer(StoreKind kind, const std::string& storeSpec, const std::string& rulesText, int tokenSeconds,
                       const std::function<void(Settings&)>& adjust) {
  dataDir_ = TempDir("server");
  Settings settings;
  // Port 0 lets the system pick a free port, so servers can run side by side. The real one is read
  // from the runner once it has started.
  settings.listen = "127.0.0.1:0";
  settings.dataDir = dataDir_;
  settings.webApiKey = kWebApiKey;
  settings.linkDomain = "links.test";
  settings.tokenSeconds = tokenSeconds;
  settings.keepAliveSeconds = 1;
  settings.workers = 4;
  settings.adminKeyFile = dataDir_ + "/admin.key";
  // The temporary stream is closed at the end of the statement, so the key is on disk before the
  // server starts.
  std::ofstream(settings.adminKeyFile) << kAdminKey << "\n";
  if (!rulesText.empty()) {
    settings.rulesFile = dataDir_ + "/rules.json";
    std::ofstream(settings.rulesFile) << rulesText;
  }
  storeSpec_ = storeSpec;
  // A given spec wins and `kind` is then not consulted.
  if (storeSpec_.empty()) storeSpec_ = kind == StoreKind::kSqlite ? "sqlite:" + dataDir_ + "/db.sqlite" : PostgresOrFail();
  if (storeSpec_.empty()) return;
  settings.store = storeSpec_;
  // Runs after all the defaults, so a test can override any of them.
  if (adjust) adjust(settings);
  std::string error;
  runner_ = ServerRunner::Start(settings, &error);
  if (!runner_) {
    ADD_FAILURE() << "server did not start: " << error;
    return;
  }
  client_ = std::make_unique<HttpClient>("127.0.0.1", runner_->Port());
}

TestServer::~TestServer() {
  // The client goes before the server it talks to, and the directory last, since it holds the
  // settings files and possibly the database.
  client_.reset();
  runner_.reset();
  std::error_code ec;
  // The overload with an error code reports failure without throwing, as a destructor must not
  // throw.
  std::filesystem::remove_all(dataDir_, ec);
}

HttpResult TestServer::Call(const std::string& method, const std::string& target, const std::string& body,
                            const std::string& token) {
  if (!client_) return HttpResult{};
  HeaderList headers;
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return client_->Send(method, target, body, headers);
}

Player TestServer::SignUp(const std::string& deviceId) {
  static std::mt19937_64 random{std::random_device{}()};
  std::string device = deviceId.empty() ? "dev-" + std::to_string(random() % 1000000000000) : deviceId;
  nlohmann::json request{{"returnSecureToken", true}, {"deviceId", device}};
  auto result = Call("POST", "/v1/accounts:signUp", request.dump());
  // With exceptions off, a malformed body gives a discarded value, which is not an object and so
  // lands in the failure branch.
  auto body = nlohmann::json::parse(result.body, nullptr, false);
  if (result.status != 200 || !body.is_object()) {
    ADD_FAILURE() << "sign-up failed: " << result.status << " " << result.body;
    return {};
  }
  // The values follow the order of the fields in Player: uid, token, deviceId, refreshToken.
  return Player{body["localId"], body["idToken"], device, body["refreshToken"]};
}

std::string Q(const std::string& jsonText) { return UrlEncode(jsonText); }

nlohmann::json Json(const HttpResult& result) {
  auto value = nlohmann::json::parse(result.body, nullptr, false);
  // A body that is not JSON becomes a string holding its text, so a failed expectation prints what
  // the server really sent.
  return value.is_discarded() ? nlohmann::json("<not json: " + result.body + ">") : value;
}

}  // namespace server::testing
