/*
 * Joins the server context to the HTTP server and ties their lifetimes together. Start translates
 * the settings into HTTP options, creates the context, and only then opens the server, whose
 * callbacks lead to PlanBody and HandleRequest. A failure at any step returns null, and the partly
 * built runner cleans up after itself.
 */
#include "server/app/server_runner.h"

#include <filesystem>

#include "server/app/routes.h"

namespace server {

namespace {

// Timeouts go from seconds to milliseconds, 15 becoming 15000. Host and port are left for Start to
// fill in.
HttpServerOptions FrontOptions(const Settings& settings) {
  HttpServerOptions options;
  options.workers = settings.workers;
  options.maxConnections = settings.maxConnections;
  options.bodyBudgetBytes = settings.bodyBudgetBytes;
  options.loop.limits.maxBodyBytes = settings.maxBodyBytes;
  options.loop.headTimeoutMs = settings.headTimeoutSeconds * 1000;
  options.loop.idleTimeoutMs = settings.idleTimeoutSeconds * 1000;
  options.loop.minBodyBytesPerSecond = static_cast<size_t>(settings.minBodyBytesPerSecond);
  options.loop.spoolDir = settings.dataDir + "/uploads";
  options.addresses.maxConnections = settings.maxConnectionsPerAddress;
  options.addresses.requestsPerSecond = settings.requestsPerSecondPerAddress;
  options.addresses.burst = settings.requestBurstPerAddress;
  options.addresses.trustedProxies = settings.trustedProxies;
  return options;
}

}  // namespace

std::unique_ptr<ServerRunner> ServerRunner::Start(const Settings& settings, std::string* error) {
  HttpServerOptions options = FrontOptions(settings);
  // Checked first, so a malformed address fails before the store is opened.
  if (!SplitHostPort(settings.listen, &options.host, &options.port)) {
    *error = "listen address must be HOST:PORT, not " + settings.listen;
    return nullptr;
  }
  std::unique_ptr<ServerRunner> runner(new ServerRunner());
  runner->context_ = ServerContext::Create(settings, error);
  if (!runner->context_) return nullptr;
  std::error_code ec;
  std::filesystem::create_directories(options.loop.spoolDir, ec);
  if (ec) {
    *error = "cannot create " + options.loop.spoolDir + ": " + ec.message();
    return nullptr;
  }
  ServerContext* context = runner->context_.get();
  // Must be set before options goes to the HttpServer constructor. The captured pointer stays
  // valid because the runner owns the context.
  options.planBody = [context](const Request& head) { return PlanBody(*context, head); };
  runner->http_ = std::make_unique<HttpServer>(
      options, [context](const Request& request, Response& response) { HandleRequest(*context, request, response); });
  if (!runner->http_->Start(error)) return nullptr;
  return runner;
}

ServerRunner::~ServerRunner() {
  // Handlers use the context, so serving stops before any member is destroyed. http_ is empty when
  // Start failed early.
  if (http_) http_->Stop();
}

}  // namespace server
