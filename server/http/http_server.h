// A small HTTP/1.1 server: one epoll thread owns every connection (keep-alive, pipelining,
// header and idle time limits, held event streams) and a few worker threads run the handler.
// Nothing blocks the epoll thread, so thousands of open streams cost little.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/http/http_message.h"
#include "server/http/request_parser.h"

namespace server {

struct HttpServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0 picks a free port
  int workers = 4;
  ParserLimits limits;
  int headerTimeoutMs = 10000;   // a request must arrive whole within this
  int idleTimeoutMs = 60000;     // an idle keep-alive connection is closed after this
  size_t maxStreamBacklog = 8 * 1024 * 1024;  // a stream whose peer reads slower is dropped
  int maxConnections = 20000;
};

class HttpServer {
 public:
  using Handler = std::function<void(const Request&, Response&)>;

  HttpServer(HttpServerOptions options, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts the threads; false with *error when the address cannot be bound.
  bool Start(std::string* error);
  void Stop();
  int Port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Splits "host:port" ("127.0.0.1:8787", ":8787", "[::1]:80"); false when malformed.
bool SplitHostPort(const std::string& text, std::string* host, int* port);

}  // namespace server
