#include "server/app/server_runner.h"

namespace server {

std::unique_ptr<ServerRunner> ServerRunner::Start(const Settings& settings, std::string* error) {
  HttpServerOptions options;
  if (!SplitHostPort(settings.listen, &options.host, &options.port)) {
    *error = "listen address must be HOST:PORT, not " + settings.listen;
    return nullptr;
  }
  std::unique_ptr<ServerRunner> runner(new ServerRunner());
  runner->context_ = ServerContext::Create(settings, error);
  if (!runner->context_) return nullptr;
  options.workers = settings.workers;
  options.limits.maxBodyBytes = settings.maxBodyBytes;
  ServerContext* context = runner->context_.get();
  runner->http_ = std::make_unique<HttpServer>(
      options, [context](const Request& request, Response& response) { HandleRequest(*context, request, response); });
  if (!runner->http_->Start(error)) return nullptr;
  return runner;
}

ServerRunner::~ServerRunner() {
  if (http_) http_->Stop();
}

}  // namespace server
