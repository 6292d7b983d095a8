/*
 * Runs the backend inside the calling process. Start turns EmbeddedOptions into Settings, obtains
 * the web API key, launches a ServerRunner and then gives its context the address to use in links.
 * The accessors read from that runner, which Impl owns.
 */
#include "server/embedded_server.h"

#include "server/app/server_runner.h"
#include "server/auth/secret_files.h"

namespace server {

struct EmbeddedServer::Impl {
  std::unique_ptr<ServerRunner> runner;
  std::string host;
};

EmbeddedServer::EmbeddedServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
EmbeddedServer::~EmbeddedServer() = default;

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(const EmbeddedOptions& options, std::string* error) {
  if (options.dataDir.empty()) {
    *error = "the embedded server needs a data folder";
    return nullptr;
  }
  Settings settings;
  settings.dataDir = options.dataDir;
  settings.listen = options.listen;
  settings.seedDir = options.seedDir;
  settings.createAdminKey = true;
  settings.linkScheme = "http";
  settings.workers = 2;
  settings.providers = options.providers;
  if (!LoadOrCreateSecretFile(options.dataDir + "/webapi.key", 16, &settings.webApiKey, error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->runner = ServerRunner::Start(settings, error);
  if (!impl->runner) return nullptr;
  std::string host;
  int port = 0;
  // Just the host is taken from here: a requested port 0 becomes a real number only once the
  // runner has started, so Port() supplies it.
  SplitHostPort(options.listen, &host, &port);
  impl->host = host == "0.0.0.0" || host.empty() ? "127.0.0.1" : host;
  impl->runner->Context().SetLinkDomain(impl->host + ":" + std::to_string(impl->runner->Port()));
  return std::unique_ptr<EmbeddedServer>(new EmbeddedServer(std::move(impl)));
}

int EmbeddedServer::Port() const { return impl_->runner->Port(); }
std::string EmbeddedServer::BaseUrl() const { return "http://" + impl_->host + ":" + std::to_string(Port()); }
std::string EmbeddedServer::AdminKey() const { return impl_->runner->Context().adminKey; }
std::string EmbeddedServer::WebApiKey() const { return impl_->runner->Context().settings.webApiKey; }
std::string EmbeddedServer::Bucket() const { return impl_->runner->Context().settings.bucket; }
std::string EmbeddedServer::LinkDomain() const { return impl_->runner->Context().LinkDomain(); }

}  // namespace server
