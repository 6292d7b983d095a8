// One running server: the context and the HTTP front, started together and stopped together.
// Used by the lexicarta-server command and by the embedded server.
#pragma once

#include <memory>
#include <string>

#include "server/app/server_context.h"
#include "server/http/http_server.h"

namespace server {

class ServerRunner {
 public:
  // nullptr with *error when the settings, the store, the secrets or the port fail.
  static std::unique_ptr<ServerRunner> Start(const Settings& settings, std::string* error);
  ~ServerRunner();

  int Port() const { return http_->Port(); }
  ServerContext& Context() { return *context_; }

 private:
  ServerRunner() = default;
  std::unique_ptr<ServerContext> context_;
  std::unique_ptr<HttpServer> http_;
};

}  // namespace server
