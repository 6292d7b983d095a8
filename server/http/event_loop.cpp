#include "server/http/event_loop.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "server/http/server_log.h"

namespace server {

namespace {

constexpr uint64_t kMailboxId = 0;
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxPendingInput = 1 << 20;   // unparsed bytes held before reading pauses
constexpr size_t kMaxPendingOutput = 4 << 20;  // unsent answer bytes held before parsing pauses
constexpr int kDrainMs = 2000;
constexpr int kSweepMs = 250;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string Serialize(const Response& response, bool keepAlive) {
  std::string out;
  out.reserve(160 + response.body.size());
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += StatusText(response.status);
  out += "\r\n";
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

const char* kStreamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
    "Connection: keep-alive\r\nX-Accel-Buffering: no\r\n\r\n";

// The last address a trusted proxy names in X-Forwarded-For: the one that connected to it.
std::string ForwardedClient(const std::string& header) {
  size_t comma = header.rfind(',');
  std::string last = comma == std::string::npos ? header : header.substr(comma + 1);
  size_t begin = last.find_first_not_of(" \t");
  size_t end = last.find_last_not_of(" \t");
  return begin == std::string::npos ? "" : last.substr(begin, end - begin + 1);
}

}  // namespace

struct Mail {
  enum class Kind { kAdopt, kAdoptMakingRoom, kStreamData, kStreamClose, kAnswer };
  Kind kind;
  uint64_t connId = 0;
  std::string bytes;  // stream data, an answer, or the peer's address for kAdopt
  int fd = -1;
  uint64_t request = 0;  // kAnswer: which request of the connection it answers
};

struct Mailbox {
  std::mutex mutex;
  std::vector<Mail> mails;
  int eventFd = -1;
  bool alive = true;  // false once the loop stopped: mail is refused from then on

  // False when the loop has stopped (the mail is dropped).
  bool Post(Mail mail) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!alive) return false;
    bool wasEmpty = mails.empty();
    mails.push_back(std::move(mail));
    // One wake for a heap of mail: the loop takes all of it at once.
    if (wasEmpty) Wake();
    return true;
  }
  bool Alive() {
    std::lock_guard<std::mutex> lock(mutex);
    return alive;
  }
  // Called with the mutex held, or by the loop itself.
  void Wake() {
    uint64_t one = 1;
    // The counter cannot overflow in practice; a failed wake only delays the mail to the next
    // timer tick, so it is logged, not fatal.
    if (write(eventFd, &one, sizeof one) < 0 && errno != EAGAIN) LogLine("http", SystemError("eventfd write"));
  }
};

namespace {

class StreamImpl : public Stream {
 public:
  StreamImpl(std::weak_ptr<Mailbox> mailbox, uint64_t connId, size_t maxBacklog)
      : mailbox_(std::move(mailbox)), connId_(connId), maxBacklog_(maxBacklog) {}

  bool Send(const std::string& bytes) override {
    if (!open_) return false;
    auto mailbox = mailbox_.lock();
    if (!mailbox || !mailbox->Alive()) return false;
    if (backlog_.fetch_add(bytes.size()) + bytes.size() > maxBacklog_) {
      Close();
      return false;
    }
    return mailbox->Post(Mail{Mail::Kind::kStreamData, connId_, bytes});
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

}  // namespace

struct Connection {
  Connection(int socket, uint64_t connId, std::string peer, ParserLimits limits)
      : fd(socket), id(connId), address(std::move(peer)), client(address), parser(limits) {}
  int fd;
  uint64_t id;
  std::string address;  // the peer of the socket
  std::string client;   // who the current request is from (differs behind a trusted proxy)
  RequestParser parser;
  std::string in;
  size_t inPos = 0;
  std::string out;
  size_t outPos = 0;
  uint32_t watched = 0;
  bool registered = false;  // known to epoll
  bool idle = true;
  bool sentContinue = false;
  bool peerClosed = false;
  bool keepAlive = true;   // of the request being served
  bool awaiting = false;   // its answer comes later, by mail
  uint64_t served = 0;     // requests taken from the parser
  bool closeAfterWrite = false;
  bool draining = false;  // answer sent, write side shut; reading until the peer closes
  int64_t since = 0;      // start of the current wait: idle, head, body or drain
  size_t reserved = 0;    // body bytes held against the budget
  int spoolFd = -1;
  std::string spoolPath;
  std::shared_ptr<StreamImpl> stream;
};

EventLoop::EventLoop(const LoopOptions& options, const Handler& handler, const BodyPlanner& planner,
                     AddressTable& addresses, BodyBudget& budget)
    : options_(options), handler_(handler), planner_(planner), addresses_(addresses), budget_(budget),
      mailbox_(std::make_shared<Mailbox>()), readBuffer_(kReadChunk) {}

EventLoop::~EventLoop() { Stop(); }

bool EventLoop::Start(std::string* error) {
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ < 0) {
    *error = SystemError("epoll_create1");
    return false;
  }
  mailbox_->eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (mailbox_->eventFd < 0) {
    *error = SystemError("eventfd");
    return false;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kMailboxId;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, mailbox_->eventFd, &ev) != 0) {
    *error = SystemError("epoll_ctl");
    return false;
  }
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void EventLoop::Stop() {
  if (running_.exchange(false)) {
    mailbox_->Wake();
    thread_.join();
  }
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->alive = false;
  }
  std::vector<uint64_t> ids;
  for (auto& [id, conn] : connections_) ids.push_back(id);
  for (uint64_t id : ids) Close(id);
  std::vector<Mail> unread;
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    unread.swap(mailbox_->mails);
  }
  for (Mail& mail : unread) {
    if (mail.kind != Mail::Kind::kAdopt && mail.kind != Mail::Kind::kAdoptMakingRoom) continue;
    close(mail.fd);
    addresses_.CloseConnection(mail.bytes);
    --connectionCount_;
    --idleCount_;
  }
  if (epollFd_ >= 0) close(epollFd_);
  if (mailbox_->eventFd >= 0) close(mailbox_->eventFd);
  epollFd_ = mailbox_->eventFd = -1;
}

void EventLoop::Adopt(int fd, const std::string& address, bool makeRoom) {
  // Counted at once, and as idle, so the acceptor's next choice already sees it.
  ++connectionCount_;
  ++idleCount_;
  mailbox_->Post(Mail{makeRoom ? Mail::Kind::kAdoptMakingRoom : Mail::Kind::kAdopt, 0, address, fd});
}

void EventLoop::Run() {
  std::vector<epoll_event> events(512);
  int64_t lastSweep = NowMs();
  while (running_) {
    int n = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), kSweepMs);
    if (n < 0 && errno != EINTR) LogLine("http", SystemError("epoll_wait"));
    for (int i = 0; i < n; ++i) {
      uint64_t id = events[i].data.u64;
      if (id == kMailboxId) {
        HandleMail();
        continue;
      }
      auto it = connections_.find(id);
      if (it == connections_.end()) continue;
      Connection& conn = *it->second;
      uint32_t flags = events[i].events;
      if ((flags & EPOLLOUT) && !Flush(conn)) continue;
      if (flags & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Read(conn);
    }
    int64_t now = NowMs();
    if (now - lastSweep >= kSweepMs) {
      lastSweep = now;
      Sweep(now);
    }
  }
}

void EventLoop::HandleMail() {
  uint64_t count = 0;
  if (read(mailbox_->eventFd, &count, sizeof count) < 0 && errno != EAGAIN) LogLine("http", SystemError("eventfd read"));
  std::vector<Mail> mails;
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mails.swap(mailbox_->mails);
  }
  for (Mail& mail : mails) {
    if (mail.kind == Mail::Kind::kAdopt || mail.kind == Mail::Kind::kAdoptMakingRoom) {
      if (mail.kind == Mail::Kind::kAdoptMakingRoom) CloseIdlest();
      auto conn = std::make_unique<Connection>(mail.fd, nextId_++, std::move(mail.bytes), options_.limits);
      conn->since = NowMs();
      Connection& added = *conn;
      connections_.emplace(added.id, std::move(conn));
      Watch(added);
      if (!added.registered) Close(added.id);
      continue;
    }
    auto it = connections_.find(mail.connId);
    if (it == connections_.end()) continue;  // it closed while its mail was on the way
    Connection& conn = *it->second;
    if (mail.kind == Mail::Kind::kAnswer) {
      Answered(conn, mail.request, mail.bytes);
      continue;
    }
    if (mail.kind == Mail::Kind::kStreamData)
      conn.out += mail.bytes;
    else
      CloseAfterWrite(conn);
    Flush(conn);
  }
}

Reply EventLoop::ReplyFor(Connection& conn) {
  std::weak_ptr<Mailbox> mailbox = mailbox_;
  uint64_t id = conn.id, request = conn.served;
  bool keepAlive = conn.keepAlive;
  return Reply([mailbox, id, request, keepAlive](Response&& response) {
    if (auto box = mailbox.lock()) box->Post(Mail{Mail::Kind::kAnswer, id, Serialize(response, keepAlive), -1, request});
  });
}

// A later answer came: it goes out, and the requests that came meanwhile are read. (A reply
// made by a handler that answered at once after all finds no request waiting for it.)
void EventLoop::Answered(Connection& conn, uint64_t request, const std::string& bytes) {
  if (!conn.awaiting || request != conn.served) return;
  conn.awaiting = false;
  conn.out += bytes;
  SetIdle(conn, true);
  conn.since = NowMs();
  if (!conn.keepAlive) CloseAfterWrite(conn);
  Process(conn);
}

void EventLoop::Read(Connection& conn) {
  for (;;) {
    if (conn.in.size() - conn.inPos >= kMaxPendingInput) break;
    ssize_t n = recv(conn.fd, readBuffer_.data(), readBuffer_.size(), 0);
    if (n > 0) {
      // Bytes after the answer, or from the listener of a stream, mean nothing.
      if (!conn.draining && !conn.stream) conn.in.append(readBuffer_.data(), static_cast<size_t>(n));
      // A short read emptied the socket: asking again would only hear "nothing yet".
      if (static_cast<size_t>(n) < readBuffer_.size()) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 || conn.draining || conn.stream) return Close(conn.id);
    conn.peerClosed = true;  // it finished sending: what it asked is still answered
    break;
  }
  if (!conn.draining) Process(conn);
}

void EventLoop::Process(Connection& conn) {
  bool more = true;
  while (more && !conn.closeAfterWrite && !conn.stream && !conn.awaiting &&
         conn.out.size() - conn.outPos < kMaxPendingOutput) {
    size_t used = conn.parser.Feed(conn.in.data() + conn.inPos, conn.in.size() - conn.inPos);
    conn.inPos += used;
    if (used > 0 && conn.idle) {
      SetIdle(conn, false);  // the first byte of a request starts the clock of its head
      conn.since = NowMs();
    }
    switch (conn.parser.GetState()) {
      case RequestParser::State::kError:
        Refuse(conn, conn.parser.ErrorStatus(), conn.parser.ErrorMessage());
        break;
      case RequestParser::State::kHeadComplete:
        Admit(conn);
        break;
      case RequestParser::State::kComplete:
        Serve(conn);
        break;
      case RequestParser::State::kNeedMore:
        if (conn.parser.WantsContinue() && !conn.sentContinue) {
          conn.out += "HTTP/1.1 100 Continue\r\n\r\n";
          conn.sentContinue = true;
        }
        more = false;
        break;
    }
  }
  if (conn.inPos == conn.in.size()) {
    conn.in.clear();
    conn.inPos = 0;
  } else if (conn.inPos > 64 * 1024) {
    conn.in.erase(0, conn.inPos);
    conn.inPos = 0;
  }
  if (conn.peerClosed && !conn.awaiting) CloseAfterWrite(conn);  // once what it asked is answered
  Flush(conn);
}

// The head is in: the request is counted against its client's rate, and its body is let in,
// into memory within the budget or to a file, or refused before a byte of it is read.
void EventLoop::Admit(Connection& conn) {
  const Request& head = conn.parser.Peek();
  conn.client = conn.address;
  if (addresses_.IsTrustedProxy(conn.address) && !head.Header("x-forwarded-for").empty())
    conn.client = ForwardedClient(head.Header("x-forwarded-for"));
  int64_t now = NowMs();
  if (int wait = addresses_.TakeRequest(conn.client, now); wait > 0)
    return Refuse(conn, 429, "Too many requests", wait);
  size_t length = conn.parser.BodyLength();
  BodyPlan plan = length > 0 && planner_ ? planner_(head) : BodyPlan{};
  if (plan.refused) {
    conn.out += Serialize(plan.refusal, false);
    return CloseAfterWrite(conn);
  }
  conn.since = now;  // from here the body's rate counts
  if (plan.toFile) {
    std::string path = options_.spoolDir + "/upload-XXXXXX";
    conn.spoolFd = mkostemp(path.data(), O_CLOEXEC);
    if (conn.spoolFd < 0) {
      LogLine("http", SystemError(("cannot spool an upload in " + options_.spoolDir).c_str()));
      return Refuse(conn, 503, "Uploads cannot be stored right now", 5);
    }
    conn.spoolPath = path;
    return conn.parser.Admit(conn.spoolFd);
  }
  if (length > 0 && !budget_.Reserve(length)) return Refuse(conn, 503, "Server busy", 1);
  conn.reserved = length;
  conn.parser.Admit();
}

void EventLoop::Serve(Connection& conn) {
  conn.keepAlive = conn.parser.KeepAlive();
  ++conn.served;
  Request request = conn.parser.TakeRequest();
  conn.parser.Reset();
  conn.sentContinue = false;
  request.peer = conn.client;
  if (conn.spoolFd >= 0) {
    if (close(conn.spoolFd) != 0) LogLine("http", SystemError("close of an upload file"));
    conn.spoolFd = -1;
    request.bodyFile = conn.spoolPath;
  }
  Response response;
  response.makeReply = [this, &conn] { return ReplyFor(conn); };
  try {
    handler_(request, response);
  } catch (const std::exception& e) {
    LogLine("http", "500 for " + request.method + " " + request.path + ": " + e.what());
    response = Response{};
    response.Error(500, "Internal error");
  }
  budget_.Release(conn.reserved);
  conn.reserved = 0;
  if (!conn.spoolPath.empty()) {
    unlink(conn.spoolPath.c_str());  // gone already when the handler moved it
    conn.spoolPath.clear();
  }
  if (response.IsLater()) {
    conn.awaiting = true;
    return;
  }
  if (response.onStream && response.status == 200) return StartStream(conn, response);
  conn.out += Serialize(response, conn.keepAlive);
  SetIdle(conn, true);
  conn.since = NowMs();
  if (!conn.keepAlive) CloseAfterWrite(conn);
}

void EventLoop::StartStream(Connection& conn, Response& response) {
  conn.out += kStreamHead;
  conn.stream = std::make_shared<StreamImpl>(mailbox_, conn.id, options_.maxStreamBacklog);
  auto onStream = std::move(response.onStream);
  try {
    onStream(conn.stream);
  } catch (const std::exception& e) {
    LogLine("http", std::string("a stream could not start: ") + e.what());
    conn.stream->Close();
  }
}

void EventLoop::Refuse(Connection& conn, int status, const std::string& message, int retryAfter) {
  Response response;
  response.Error(status, message);
  if (retryAfter > 0) response.AddHeader("Retry-After", std::to_string(retryAfter));
  conn.out += Serialize(response, false);
  CloseAfterWrite(conn);
}

void EventLoop::CloseAfterWrite(Connection& conn) {
  if (conn.closeAfterWrite) return;
  conn.closeAfterWrite = true;
  conn.since = NowMs();
}

// Writes what is pending; false when the connection was closed.
bool EventLoop::Flush(Connection& conn) {
  while (conn.outPos < conn.out.size()) {
    ssize_t n = send(conn.fd, conn.out.data() + conn.outPos, conn.out.size() - conn.outPos, MSG_NOSIGNAL);
    if (n > 0) {
      conn.outPos += static_cast<size_t>(n);
      if (conn.stream) conn.stream->Written(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Close(conn.id);
    return false;
  }
  if (conn.outPos == conn.out.size()) {
    conn.out.clear();
    conn.outPos = 0;
    if (conn.closeAfterWrite && !conn.draining) {
      if (conn.peerClosed) {
        Close(conn.id);
        return false;
      }
      // Close gently: a peer still sending its body would otherwise get a reset in place of
      // the answer.
      if (shutdown(conn.fd, SHUT_WR) != 0) {
        Close(conn.id);
        return false;
      }
      conn.draining = true;
      conn.since = NowMs();
      if (conn.stream) conn.stream->MarkClosed();
    }
  } else if (conn.outPos > 1 << 20) {
    conn.out.erase(0, conn.outPos);
    conn.outPos = 0;
  }
  Watch(conn);
  return true;
}

// Level-triggered interest: reading while there is room (and the peer still sends; a shut-down
// peer would otherwise wake the loop without end), writing while answers wait.
void EventLoop::Watch(Connection& conn) {
  bool reading = !conn.peerClosed && conn.in.size() - conn.inPos < kMaxPendingInput &&
                 conn.out.size() - conn.outPos < kMaxPendingOutput;
  uint32_t events = (reading ? EPOLLIN | EPOLLRDHUP : 0u) | (conn.out.empty() ? 0u : EPOLLOUT);
  if (conn.registered && events == conn.watched) return;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = conn.id;
  if (epoll_ctl(epollFd_, conn.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, conn.fd, &ev) != 0) {
    LogLine("http", SystemError("epoll_ctl"));
    return;
  }
  conn.registered = true;
  conn.watched = events;
}

void EventLoop::SetIdle(Connection& conn, bool idle) {
  if (conn.idle == idle) return;
  conn.idle = idle;
  idle ? ++idleCount_ : --idleCount_;
}

// Time limits: idle keep-alive connections close; a head that has not arrived whole in time,
// or a body that comes slower than the minimum rate, gets 408. Decided first, acted on after,
// as acting may close connections.
void EventLoop::Sweep(int64_t now) {
  std::vector<uint64_t> closing;
  std::vector<std::pair<uint64_t, const char*>> late;
  for (auto& [id, conn] : connections_) {
    int64_t waited = now - conn->since;
    if (conn->draining) {
      if (waited > kDrainMs) closing.push_back(id);
    } else if (conn->closeAfterWrite) {
      if (waited > options_.idleTimeoutMs) closing.push_back(id);  // a peer that never reads its answer
    } else if (conn->stream || conn->awaiting) {
      continue;  // a stream holds on; an answer on its way is sent when it comes
    } else if (conn->idle) {
      if (waited > options_.idleTimeoutMs) closing.push_back(id);
    } else if (!conn->parser.HeadersDone()) {
      if (waited > options_.headTimeoutMs) late.emplace_back(id, "Request header timeout");
    } else if (waited > options_.bodyGraceMs &&
               conn->parser.BodyReceived() * 1000 < options_.minBodyBytesPerSecond * static_cast<size_t>(waited)) {
      late.emplace_back(id, "Request body too slow");
    }
  }
  for (uint64_t id : closing) Close(id);
  for (const auto& [id, message] : late) {
    auto it = connections_.find(id);
    if (it == connections_.end()) continue;
    Refuse(*it->second, 408, message);
    Flush(*it->second);
  }
}

void EventLoop::CloseIdlest() {
  Connection* idlest = nullptr;
  for (auto& [id, conn] : connections_) {
    bool waiting = conn->idle && !conn->draining && !conn->closeAfterWrite && conn->out.empty();  // nothing owed to it
    if (waiting && (!idlest || conn->since < idlest->since)) idlest = conn.get();
  }
  if (idlest) Close(idlest->id);
}

void EventLoop::Close(uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  std::unique_ptr<Connection> conn = std::move(it->second);
  connections_.erase(it);
  if (conn->registered && epoll_ctl(epollFd_, EPOLL_CTL_DEL, conn->fd, nullptr) != 0)
    LogLine("http", SystemError("epoll_ctl delete"));
  if (close(conn->fd) != 0 && errno != EINTR) LogLine("http", SystemError("close"));
  addresses_.CloseConnection(conn->address);
  budget_.Release(conn->reserved);
  if (conn->spoolFd >= 0) close(conn->spoolFd);
  if (!conn->spoolPath.empty()) unlink(conn->spoolPath.c_str());
  if (conn->idle) --idleCount_;
  --connectionCount_;
  if (conn->stream) conn->stream->MarkClosed();
}

}  // namespace server
