#include "server/http/http_server.h"
#include "server/http/server_log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Serialize(const Response& response, bool keepAlive) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) + "\r\n";
  bool noBody = response.status == 204 || response.status == 304;
  if (!noBody) {
    if (!response.contentType.empty()) out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  }
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (!noBody) out += response.body;
  return out;
}

std::string StreamHead() {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
         "Connection: keep-alive\r\nX-Accel-Buffering: no\r\n\r\n";
}

// Messages from workers and streams to the epoll thread.
struct Mail {
  enum class Kind { kResponse, kStreamData, kStreamClose };
  Mail(Kind k, uint64_t id, std::string data, bool keep = true)
      : kind(k), connId(id), bytes(std::move(data)), keepAlive(keep) {}
  Kind kind;
  uint64_t connId;
  std::string bytes;
  bool keepAlive;
  std::function<void(std::shared_ptr<Stream>)> onStream;
};

struct Mailbox {
  std::mutex mutex;
  std::vector<Mail> mails;
  int eventFd = -1;
  std::atomic<bool> alive{true};

  void Post(Mail mail) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      mails.push_back(std::move(mail));
    }
    uint64_t one = 1;
    ssize_t ignored = write(eventFd, &one, sizeof one);
    (void)ignored;
  }
};

class StreamImpl : public Stream {
 public:
  StreamImpl(std::weak_ptr<Mailbox> mailbox, uint64_t connId, size_t maxBacklog)
      : mailbox_(std::move(mailbox)), connId_(connId), maxBacklog_(maxBacklog) {}

  bool Send(const std::string& bytes) override {
    if (!open_) return false;
    auto mailbox = mailbox_.lock();
    if (!mailbox || !mailbox->alive) return false;
    if (backlog_.fetch_add(bytes.size()) + bytes.size() > maxBacklog_) {
      Close();
      return false;
    }
    mailbox->Post(Mail{Mail::Kind::kStreamData, connId_, bytes});
    return true;
  }

  void Close() override {
    if (!open_) return;
    if (auto mailbox = mailbox_.lock()) mailbox->Post(Mail{Mail::Kind::kStreamClose, connId_, ""});
  }

  bool IsOpen() const override { return open_; }

  void OnClose(std::function<void()> callback) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!open_) {
      lock.unlock();
      callback();
      return;
    }
    callbacks_.push_back(std::move(callback));
  }

  void Written(size_t bytes) { backlog_.fetch_sub(std::min(bytes, backlog_.load())); }

  void MarkClosed() {
    std::vector<std::function<void()>> callbacks;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!open_) return;
      open_ = false;
      callbacks.swap(callbacks_);
    }
    for (auto& callback : callbacks) callback();
  }

 private:
  std::weak_ptr<Mailbox> mailbox_;
  uint64_t connId_;
  size_t maxBacklog_;
  std::atomic<bool> open_{true};
  std::atomic<size_t> backlog_{0};
  std::mutex mutex_;
  std::vector<std::function<void()>> callbacks_;
};

struct Connection {
  Connection(int socket, uint64_t connId, ParserLimits limits) : fd(socket), id(connId), parser(limits) {}
  int fd;
  uint64_t id;
  std::string peer;
  RequestParser parser;
  std::string in;
  std::string out;
  size_t outPos = 0;
  bool busy = false;
  bool sentContinue = false;
  bool closeAfterWrite = false;
  bool wantWrite = false;
  bool draining = false;  // answer sent, write side shut; reading until the peer closes
  std::shared_ptr<StreamImpl> stream;
  int64_t lastActivity = 0;
};

}  // namespace

bool SplitHostPort(const std::string& text, std::string* host, int* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  std::string p = text.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  int value = std::stoi(p);
  if (value > 65535) return false;
  *host = h.empty() ? "0.0.0.0" : h;
  *port = value;
  return true;
}

struct HttpServer::Impl {
  HttpServerOptions options;
  Handler handler;
  int listenFd = -1;
  int epollFd = -1;
  int port = 0;
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  std::thread loopThread;
  std::vector<std::thread> workers;
  std::mutex taskMutex;
  std::condition_variable taskReady;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
  std::atomic<bool> running{false};
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
  uint64_t nextId = 1;

  void PostTask(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(taskMutex);
      tasks.push_back(std::move(task));
    }
    taskReady.notify_one();
  }

  void WorkerLoop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(taskMutex);
        taskReady.wait(lock, [&] { return stopping || !tasks.empty(); });
        if (tasks.empty()) return;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      task();
    }
  }

  bool Bind(std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string portText = std::to_string(options.port);
    int rc = getaddrinfo(options.host.c_str(), portText.c_str(), &hints, &found);
    if (rc != 0) {
      *error = "cannot resolve listen address " + options.host + ": " + gai_strerror(rc);
      return false;
    }
    std::string lastError = "no address";
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
      int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) continue;
      int yes = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      if (bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && listen(fd, 4096) == 0) {
        listenFd = fd;
        break;
      }
      lastError = strerror(errno);
      close(fd);
    }
    freeaddrinfo(found);
    if (listenFd < 0) {
      *error = "cannot listen on " + options.host + ":" + portText + ": " + lastError;
      return false;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    return true;
  }

  void Watch(Connection& conn) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (conn.wantWrite ? EPOLLOUT : 0u);
    ev.data.u64 = conn.id;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, conn.fd, &ev);
  }

  void Accept() {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (static_cast<int>(connections.size()) >= options.maxConnections) {
        close(fd);
        continue;
      }
      int yes = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      auto conn = std::make_unique<Connection>(fd, nextId++, options.limits);
      char text[INET6_ADDRSTRLEN] = "";
      if (addr.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
      else if (addr.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
      conn->peer = text;
      conn->lastActivity = NowMs();
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.u64 = conn->id;
      epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
      connections.emplace(conn->id, std::move(conn));
    }
  }

  void CloseConnection(uint64_t id) {
    auto it = connections.find(id);
    if (it == connections.end()) return;
    std::unique_ptr<Connection> conn = std::move(it->second);
    connections.erase(it);
    epoll_ctl(epollFd, EPOLL_CTL_DEL, conn->fd, nullptr);
    close(conn->fd);
    if (conn->stream) conn->stream->MarkClosed();
  }

  // Writes what is pending; false when the connection was closed.
  bool Flush(Connection& conn) {
    while (conn.outPos < conn.out.size()) {
      ssize_t n = send(conn.fd, conn.out.data() + conn.outPos, conn.out.size() - conn.outPos, MSG_NOSIGNAL);
      if (n > 0) {
        conn.outPos += static_cast<size_t>(n);
        if (conn.stream) conn.stream->Written(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      CloseConnection(conn.id);
      return false;
    }
    if (conn.outPos == conn.out.size()) {
      conn.out.clear();
      conn.outPos = 0;
      if (conn.closeAfterWrite && !conn.draining) {
        // Close gently: a peer still sending its body would otherwise get a reset in place of
        // the answer.
        shutdown(conn.fd, SHUT_WR);
        conn.draining = true;
        conn.lastActivity = NowMs();
        if (conn.stream) conn.stream->MarkClosed();
      }
    } else if (conn.outPos > 1 << 20) {
      conn.out.erase(0, conn.outPos);
      conn.outPos = 0;
    }
    bool want = !conn.out.empty();
    if (want != conn.wantWrite) {
      conn.wantWrite = want;
      Watch(conn);
    }
    return true;
  }

  void Dispatch(Connection& conn) {
    conn.busy = true;
    Request request = conn.parser.TakeRequest();
    request.peer = conn.peer;
    bool keepAlive = conn.parser.KeepAlive();
    conn.parser.Reset();
    conn.sentContinue = false;
    uint64_t id = conn.id;
    std::weak_ptr<Mailbox> weakBox = mailbox;
    PostTask([this, id, keepAlive, weakBox, request = std::move(request)]() {
      Response response;
      try {
        handler(request, response);
      } catch (const std::exception& e) {
        LogLine("http", "500 for " + request.method + " " + request.path + ": " + e.what());
        response = Response{};
        response.Error(500, "Internal error");
      }
      auto box = weakBox.lock();
      if (!box) return;
      Mail mail{Mail::Kind::kResponse, id, "", keepAlive};
      if (response.onStream && response.status == 200) {
        mail.onStream = std::move(response.onStream);
        mail.bytes = StreamHead();
      } else {
        mail.bytes = Serialize(response, keepAlive);
      }
      box->Post(std::move(mail));
    });
  }

  // Parses what has arrived; dispatches one request at a time per connection.
  void Process(Connection& conn) {
    while (!conn.busy && !conn.stream && !conn.closeAfterWrite) {
      size_t used = conn.parser.Feed(conn.in.data(), conn.in.size());
      conn.in.erase(0, used);
      auto state = conn.parser.GetState();
      if (state == RequestParser::State::kError) {
        Response response;
        response.Error(conn.parser.ErrorStatus(), conn.parser.ErrorMessage());
        conn.out += Serialize(response, false);
        conn.closeAfterWrite = true;
        break;
      }
      if (state == RequestParser::State::kComplete) {
        Dispatch(conn);
        break;
      }
      if (conn.parser.WantsContinue() && !conn.sentContinue) {
        conn.out += "HTTP/1.1 100 Continue\r\n\r\n";
        conn.sentContinue = true;
      }
      break;
    }
    Flush(conn);
  }

  void Read(Connection& conn) {
    char buffer[16384];
    for (;;) {
      ssize_t n = recv(conn.fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        if (conn.draining) continue;
        conn.lastActivity = NowMs();
        if (!conn.stream) conn.in.append(buffer, static_cast<size_t>(n));
        if (conn.in.size() > options.limits.maxHeaderBytes + options.limits.maxBodyBytes + 65536) break;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // Peer closed or failed.
      if (conn.busy && !conn.draining) {
        conn.closeAfterWrite = true;
        return;
      }
      CloseConnection(conn.id);
      return;
    }
    if (!conn.draining) Process(conn);
  }

  void HandleMail(Mail& mail) {
    auto it = connections.find(mail.connId);
    if (it == connections.end()) return;
    Connection& conn = *it->second;
    switch (mail.kind) {
      case Mail::Kind::kResponse:
        conn.out += mail.bytes;
        conn.busy = false;
        conn.lastActivity = NowMs();
        if (mail.onStream) {
          conn.stream = std::make_shared<StreamImpl>(mailbox, conn.id, options.maxStreamBacklog);
          auto stream = conn.stream;
          auto onStream = std::move(mail.onStream);
          PostTask([stream, onStream]() { onStream(stream); });
        } else if (!mail.keepAlive) {
          conn.closeAfterWrite = true;
        }
        if (Flush(conn) && !conn.stream) Process(conn);
        break;
      case Mail::Kind::kStreamData:
        conn.out += mail.bytes;
        Flush(conn);
        break;
      case Mail::Kind::kStreamClose:
        conn.closeAfterWrite = true;
        Flush(conn);
        break;
    }
  }

  void Sweep() {
    int64_t now = NowMs();
    std::vector<uint64_t> expired;
    for (auto& [id, conn] : connections) {
      if (conn->draining) {
        if (now - conn->lastActivity > 2000) expired.push_back(id);
        continue;
      }
      if (conn->busy || conn->stream) continue;
      bool partial = !conn->in.empty() || conn->parser.HeadersDone();
      int64_t idle = now - conn->lastActivity;
      if (partial && idle > options.headerTimeoutMs) {
        Response response;
        response.Error(408, "Request timeout");
        conn->out += Serialize(response, false);
        conn->closeAfterWrite = true;
        Flush(*conn);
      } else if (!partial && idle > options.idleTimeoutMs) {
        expired.push_back(id);
      }
    }
    for (uint64_t id : expired) CloseConnection(id);
  }

  void Loop() {
    std::vector<epoll_event> events(512);
    int64_t lastSweep = NowMs();
    while (running) {
      int n = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), 500);
      for (int i = 0; i < n; ++i) {
        uint64_t id = events[i].data.u64;
        if (id == 0) {
          Accept();
          continue;
        }
        if (id == UINT64_MAX) {
          uint64_t count;
          ssize_t ignored = read(mailbox->eventFd, &count, sizeof count);
          (void)ignored;
          std::vector<Mail> mails;
          {
            std::lock_guard<std::mutex> lock(mailbox->mutex);
            mails.swap(mailbox->mails);
          }
          for (auto& mail : mails) HandleMail(mail);
          continue;
        }
        auto it = connections.find(id);
        if (it == connections.end()) continue;
        Connection& conn = *it->second;
        uint32_t flags = events[i].events;
        if (flags & EPOLLOUT) {
          if (!Flush(conn)) continue;
        }
        if (flags & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Read(conn);
      }
      int64_t now = NowMs();
      if (now - lastSweep >= 500) {
        lastSweep = now;
        Sweep();
      }
    }
  }
};

HttpServer::HttpServer(HttpServerOptions options, Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->handler = std::move(handler);
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::string* error) {
  if (!impl_->Bind(error)) return false;
  impl_->epollFd = epoll_create1(EPOLL_CLOEXEC);
  impl_->mailbox->eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = 0;
  epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, impl_->listenFd, &ev);
  ev.data.u64 = UINT64_MAX;
  epoll_ctl(impl_->epollFd, EPOLL_CTL_ADD, impl_->mailbox->eventFd, &ev);
  impl_->running = true;
  int workers = std::max(1, impl_->options.workers);
  for (int i = 0; i < workers; ++i) impl_->workers.emplace_back([this] { impl_->WorkerLoop(); });
  impl_->loopThread = std::thread([this] { impl_->Loop(); });
  return true;
}

void HttpServer::Stop() {
  if (!impl_->running.exchange(false)) return;
  uint64_t one = 1;
  ssize_t ignored = write(impl_->mailbox->eventFd, &one, sizeof one);
  (void)ignored;
  impl_->loopThread.join();
  {
    std::lock_guard<std::mutex> lock(impl_->taskMutex);
    impl_->stopping = true;
  }
  impl_->taskReady.notify_all();
  for (auto& worker : impl_->workers) worker.join();
  impl_->mailbox->alive = false;
  std::vector<uint64_t> ids;
  for (auto& [id, conn] : impl_->connections) ids.push_back(id);
  for (uint64_t id : ids) impl_->CloseConnection(id);
  close(impl_->listenFd);
  close(impl_->epollFd);
  close(impl_->mailbox->eventFd);
}

int HttpServer::Port() const { return impl_->port; }

}  // namespace server
