// One thread of the HTTP server: it owns a share of the connections, reads and parses their
// requests, runs the handler for each request itself and writes the answer; a handler that
// answers later (after a commit) has its answer mailed back here, and the connection reads no
// further request until then. It also enforces the time limits (idle, whole head, body rate) and holds
// event streams, which other threads feed through its mailbox.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/http/connection_limits.h"
#include "server/http/http_message.h"
#include "server/http/request_parser.h"

namespace server {

using Handler = std::function<void(const Request&, Response&)>;

struct LoopOptions {
  ParserLimits limits;
  int headTimeoutMs = 10000;      // a request head must arrive whole within this of its first byte
  int idleTimeoutMs = 60000;      // a keep-alive connection with no request is closed after this
  int bodyGraceMs = 5000;         // a body may start slowly for this long ...
  size_t minBodyBytesPerSecond = 1024;  // ... then must keep up at least this average rate
  size_t maxStreamBacklog = 8 * 1024 * 1024;  // a stream whose peer reads slower is dropped
  std::string spoolDir;           // where bodies planned to a file are written
};

struct Connection;
struct Mailbox;

class EventLoop {
 public:
  EventLoop(const LoopOptions& options, const Handler& handler, const BodyPlanner& planner,
            AddressTable& addresses, BodyBudget& budget);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // False with *error when the loop's descriptors cannot be made.
  bool Start(std::string* error);
  void Stop();
  // Takes over an accepted socket (from any thread). `address` has its connection counted.
  // `makeRoom`: the longest-idle keep-alive connection of this loop is closed first.
  void Adopt(int fd, const std::string& address, bool makeRoom);
  int ConnectionCount() const { return connectionCount_.load(); }
  int IdleCount() const { return idleCount_.load(); }

 private:
  void Run();
  void HandleMail();
  void Read(Connection& conn);
  void Process(Connection& conn);
  void Admit(Connection& conn);
  void Serve(Connection& conn);
  Reply ReplyFor(Connection& conn);
  void Answered(Connection& conn, uint64_t request, const std::string& bytes);
  void StartStream(Connection& conn, Response& response);
  bool Flush(Connection& conn);
  void Watch(Connection& conn);
  void Refuse(Connection& conn, int status, const std::string& message, int retryAfter = 0);
  void CloseAfterWrite(Connection& conn);
  void SetIdle(Connection& conn, bool idle);
  void Sweep(int64_t now);
  void CloseIdlest();
  void Close(uint64_t id);

  LoopOptions options_;
  const Handler& handler_;
  const BodyPlanner& planner_;
  AddressTable& addresses_;
  BodyBudget& budget_;
  int epollFd_ = -1;
  std::shared_ptr<Mailbox> mailbox_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
  uint64_t nextId_ = 1;
  std::atomic<int> connectionCount_{0};
  std::atomic<int> idleCount_{0};
  std::vector<char> readBuffer_;
};

}  // namespace server
