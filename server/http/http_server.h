// A small HTTP/1.1 server: an acceptor thread hands each new connection to one of a few event
// loop threads, which read, parse, run the handler and write the answer for their connections
// (keep-alive, pipelining, held event streams). Limits keep any one client, and all of them
// together, from starving the rest: time limits on heads and bodies, per-address caps on
// connections and request rates, a budget for bodies in memory, and a cap on connections below
// the process's open-files limit, with a spare descriptor for when that runs out anyway.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/http/connection_limits.h"
#include "server/http/event_loop.h"
#include "server/http/http_message.h"

namespace server {

struct HttpServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0 picks a free port
  int workers = 4;  // event loops; each runs the handler for its own connections
  LoopOptions loop;
  AddressLimits addresses;
  size_t bodyBudgetBytes = 64 * 1024 * 1024;  // request bodies held in memory, all together
  int maxConnections = 20000;  // also kept below the open-files limit
  BodyPlanner planBody;        // which bodies go to a file; none when empty
};

class HttpServer {
 public:
  HttpServer(HttpServerOptions options, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts the threads; false with *error when the address cannot be bound or the
  // threads' descriptors cannot be made.
  bool Start(std::string* error);
  void Stop();
  int Port() const;
  // Connections the server keeps open at most (maxConnections, or less under the file limit).
  int ConnectionCap() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Splits "host:port" ("127.0.0.1:8787", ":8787", "[::1]:80"); false when malformed.
bool SplitHostPort(const std::string& text, std::string* host, int* port);

// Raises the soft limit of open files to the hard limit (logged once when it changes) and
// answers the soft limit now in force.
long RaiseOpenFileLimit();

}  // namespace server
