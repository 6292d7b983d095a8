// A tiny HTTP/1.1 server on 127.0.0.1 for tests of network clients: one thread per connection,
// one request per connection. The handler fills a reply: a plain answer, an answer that never
// comes (to run into the client's time limit), or a held-open stream the test writes to.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// Answers real HTTP requests over sockets so that a client under test can be driven end to end.
// The server's constructor starts an accepting thread, which gives each connection a thread of its
// own; that thread parses the request, records it, calls the handler and sends what the handler
// left in the reply. A streaming or hanging reply occupies its thread until the function returns
// or the server stops. One mutex guards the recorded requests and the open sockets, and stopping
// shuts those sockets down first, so that blocked reads end before the threads are joined.
struct LoopbackRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Names match without regard to case and the first match wins. An absent header gives the same
  // empty string as an empty one.
  std::string Header(const std::string& name) const {
    auto lower = [](std::string s) {
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
      return s;
    };
    for (auto& [key, value] : headers)
      if (lower(key) == lower(name)) return value;
    return "";
  }
};

// Writes to a held-open answer; false once the client has gone.
class LoopbackStream {
 public:
  explicit LoopbackStream(int socket) : socket_(socket) {}
  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE would
      // end the test process. A send may take only part of the bytes, hence the loop.
      ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }
  // True once the client closed its side (reads end of file).
  bool ClientGone() {
    char byte;
    // Peeking leaves the byte in the queue and MSG_DONTWAIT returns at once, so an open connection
    // with nothing to read gives EAGAIN, not a wait.
    ssize_t got = ::recv(socket_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  // Borrowed: Serve closes the socket, so the stream must not be used after the reply's function
  // has returned.
  int socket_;
};

struct LoopbackReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool hang = false;  // never answer; the connection stays open until the server stops
  // When set: send the status and headers, then run this on the connection's thread; the
  // connection closes when it returns.
  std::function<void(LoopbackStream&)> stream;
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<void(const LoopbackRequest&, LoopbackReply&)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    // The port was left at zero, so the kernel chose a free one; getsockname reads back which.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, once the listener and the port are set.
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~LoopbackHttpServer() { Stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& target = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
  }
  // Hands out a copy taken under the lock, so a test can read it while more requests arrive.
  std::vector<LoopbackRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  bool Stopping() const { return stopping_; }

  // Closes every connection and waits for their threads.
  void Stop() {
    // Only the first call does the work, so a test may stop the server itself and the destructor
    // will not join twice.
    if (stopping_.exchange(true)) return;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    {
      std::lock_guard lock(mutex_);
      // Shut down, not closed: this wakes a blocked recv, while the descriptor still belongs to
      // its Serve thread, which closes it.
      for (int socket : open_) ::shutdown(socket, SHUT_RDWR);
    }
    stopped_.notify_all();
    // The acceptor is the only thread that adds to connections_, so once it has ended the list can
    // be walked without the lock.
    acceptor_.join();
    for (auto& thread : connections_) thread.join();
  }

  // A port nothing listens on (for refused connections).
  static int ClosedPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
  }

 private:
  void Accept() {
    for (;;) {
      int socket = ::accept(listener_, nullptr, nullptr);
      if (socket < 0) return;
      std::lock_guard lock(mutex_);
      // A connection can arrive while Stop runs. Under the mutex it is either listed before Stop
      // walks open_, or closed here.
      if (stopping_) {
        ::close(socket);
        return;
      }
      open_.push_back(socket);
      connections_.emplace_back([this, socket] { Serve(socket); });
    }
  }

  void Serve(int socket) {
    LoopbackRequest request;
    if (ReadRequest(socket, request)) {
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      LoopbackReply reply;
      // Runs without the mutex, possibly on several connection threads at once, so a handler must
      // guard any state it shares.
      handler_(request, reply);
      Answer(socket, reply);
    }
    {
      std::lock_guard lock(mutex_);
      // Forgotten before the close: a closed descriptor number can be reused, and Stop would then
      // shut down somebody else's socket.
      open_.erase(std::remove(open_.begin(), open_.end(), socket), open_.end());
    }
    ::close(socket);
  }

  void Answer(int socket, LoopbackReply& reply) {
    LoopbackStream out(socket);
    if (reply.hang) {
      std::unique_lock lock(mutex_);
      // Waiting releases the mutex, so other connections go on being served.
      stopped_.wait(lock, [this] { return stopping_.load(); });
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nConnection: close\r\n";
    for (auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.stream) {
      // No Content-Length is sent here; the client learns the end of the body from the connection
      // closing.
      out.Write(head + "\r\n");
      reply.stream(out);
      return;
    }
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    out.Write(head + reply.body);
  }

  static bool ReadRequest(int socket, LoopbackRequest& request) {
    std::string data;
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
      if (!ReadMore(socket, data)) return false;
    std::string_view head(data.data(), headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string_view first = head.substr(0, lineEnd);
    size_t space1 = first.find(' ');
    size_t space2 = first.find(' ', space1 + 1);
    request.method = std::string(first.substr(0, space1));
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // position 4.
    request.target = std::string(first.substr(space1 + 1, space2 - space1 - 1));
    size_t length = 0;
    // lineEnd stands on the line break before the next header; the last header has no break after
    // it, so next becomes npos and ends the loop.
    while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
      size_t next = head.find("\r\n", lineEnd + 2);
      std::string_view line = head.substr(lineEnd + 2, (next == std::string_view::npos ? head.size() : next) - lineEnd - 2);
      size_t colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        std::string value(line.substr(colon + 1));
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(name, value);
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "content-length") length = std::stoul(value);
      }
      lineEnd = next;
    }
    // The reads for the head may already have brought part of the body; the loop below fetches the
    // rest up to Content-Length.
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < length)
      if (!ReadMore(socket, request.body)) return false;
    return true;
  }

  static bool ReadMore(int socket, std::string& data) {
    char buffer[4096];
    ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    data.append(buffer, static_cast<size_t>(got));
    return true;
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<LoopbackRequest> requests_;
  std::vector<int> open_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace testing_support
