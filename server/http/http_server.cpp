/*
 * Runs the accepting side of the server: one thread waits in epoll for new connections and spreads
 * them over the event loops. Start sets the connection cap from the open-files limit, then binds,
 * starts the loops and starts the acceptor last, because placing a connection needs both the cap
 * and a running loop. A socket goes from AcceptAll to Place, which counts it against its address
 * and hands it to a loop or answers 429 or 503. When accepting itself fails, ShedOne or Pause
 * keeps the thread from spinning. Shutdown undoes it all, after a failed Start as well.
 */
#include "server/http/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "server/http/server_log.h"

namespace server {

namespace {

constexpr uint64_t kListenEvent = 1;
constexpr uint64_t kStopEvent = 2;
// Serves as the length of a pause and as the epoll timeout during it, so the acceptor wakes about
// when the pause ends.
constexpr int kPauseMs = 100;

// Uses the monotonic clock, so setting the wall clock can't stretch or cut a pause. Only
// differences between two values mean anything.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads errno, so it has to run before another call can overwrite it.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Leaves the port out, so all connections from one host give the same text to the address table. A
// family other than IPv4 or IPv6 gives an empty string.
std::string AddressText(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
  else if (addr.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
  return text;
}

// Answers a connection that is not taken in, as well as a non-blocking socket allows, and
// closes it: the client hears why instead of a silent reset.
void TurnAway(int fd, int status, const char* message, int retryAfter) {
  // The message goes into the JSON unescaped, so callers must pass text without quotes,
  // backslashes or control characters.
  std::string body = std::string("{\"error\":\"") + message + "\"}";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                       "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nRetry-After: " + std::to_string(retryAfter) + "\r\nConnection: close\r\n\r\n" + body;
  // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE, which by default ends
  // the process. A full send buffer is passed over silently, since the acceptor must not wait for
  // one client.
  if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN)
    LogLine("http", SystemError("turning a connection away"));
  close(fd);
}

// Descriptors kept free of connections: the stores, spooled uploads and the loops need some.
int ReservedDescriptors(int workers) { return 64 + 4 * workers; }

}  // namespace

bool SplitHostPort(const std::string& text, std::string* host, int* port) {
  // The last colon separates the port, so "[::1]:80" gives "[::1]" and "80", and the brackets come
  // off next.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  std::string p = text.substr(colon + 1);
  // Digits only and at most five of them: std::stoi then sees 99999 at worst and can't throw.
  // Signs and spaces are refused too.
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  int value = std::stoi(p);
  if (value > 65535) return false;
  *host = h.empty() ? "0.0.0.0" : h;
  *port = value;
  return true;
}

long RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    LogLine("http", SystemError("getrlimit"));
    // An assumed figure for when the limit can't be read; Start derives the connection cap from
    // it.
    return 1024;
  }
  if (limit.rlim_cur >= limit.rlim_max) return static_cast<long>(limit.rlim_cur);
  // Kept because the struct is about to hold the wanted value; if setrlimit refuses, this is the
  // limit still in force.
  rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    LogLine("http", SystemError("raising the open-files limit"));
    return static_cast<long>(before);
  }
  LogLine("http", "open-files limit raised from " + std::to_string(before) + " to " + std::to_string(limit.rlim_cur));
  return static_cast<long>(limit.rlim_cur);
}

// The acceptor thread alone touches the pause, spare-descriptor and log-time fields while it runs,
// and Shutdown closes the descriptors only after joining it, so these need no lock. The cap and
// slack are set before the thread starts.
struct HttpServer::Impl {
  HttpServerOptions options;
  Handler handler;
  // This and the budget are initialized from options, so options must stay declared above them.
  AddressTable addresses{options.addresses};
  BodyBudget budget{options.bodyBudgetBytes};
  // Declared after the address table and the budget the loops are given, so the loops are
  // destroyed first.
  std::vector<std::unique_ptr<EventLoop>> loops;
  int listenFd = -1;
  int acceptEpoll = -1;
  int stopFd = -1;
  int spareFd = -1;  // given up to accept-and-close a connection when no descriptor is left
  int port = 0;
  int cap = 0;
  int slack = 0;  // connections above the cap while idle ones are closing to make room
  bool paused = false;
  int64_t pausedUntil = 0;
  int64_t lastShedLog = 0;
  std::thread acceptor;
  std::atomic<bool> running{false};

  Impl(HttpServerOptions o, Handler h) : options(std::move(o)), handler(std::move(h)) {}

  bool Bind(std::string* error);
  bool StartLoops(std::string* error);
  bool StartAcceptor(std::string* error);
  void AcceptLoop();
  void AcceptAll();
  // What ShedOne achieved: one connection accepted and closed, an empty backlog, or neither, in
  // which case the caller pauses.
  enum class Shed { kOne, kNoneWaiting, kFailed };
  Shed ShedOne();
  void Place(int fd, const sockaddr_storage& addr);
  void Pause(int64_t now);
  void Resume();
  void Shutdown();
};

// Tries the resolved addresses in turn and keeps the first that both binds and listens. If none
// does, the error tells why the last one failed.
bool HttpServer::Impl::Bind(std::string* error) {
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
    // The listener must be non-blocking: AcceptAll calls accept4 until it reports EAGAIN, and a
    // blocking socket would hang the acceptor there.
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      lastError = std::strerror(errno);
      continue;
    }
    // Lets a restarted server bind while connections of the previous run still linger in
    // TIME_WAIT.
    int yes = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0) LogLine("http", SystemError("SO_REUSEADDR"));
    if (bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && listen(fd, 4096) == 0) {
      listenFd = fd;
      break;
    }
    // Saved before close, which may change errno.
    lastError = std::strerror(errno);
    close(fd);
  }
  freeaddrinfo(found);
  if (listenFd < 0) {
    *error = "cannot listen on " + options.host + ":" + portText + ": " + lastError;
    return false;
  }
  // With port 0 the kernel picks the port, so the real one is read back from the socket.
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    *error = SystemError("getsockname");
    return false;
  }
  port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  return true;
}

bool HttpServer::Impl::StartLoops(std::string* error) {
  // At least one loop, because Place takes loops.front() without checking.
  int count = std::max(1, options.workers);
  for (int i = 0; i < count; ++i) {
    // Stored before it is started, so after a failure Shutdown also calls Stop on the loop that
    // did not start.
    loops.push_back(std::make_unique<EventLoop>(options.loop, handler, options.planBody, addresses, budget));
    if (!loops.back()->Start(error)) return false;
  }
  return true;
}

bool HttpServer::Impl::StartAcceptor(std::string* error) {
  spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  acceptEpoll = epoll_create1(EPOLL_CLOEXEC);
  stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (spareFd < 0 || acceptEpoll < 0 || stopFd < 0) {
    *error = SystemError("the acceptor's descriptors");
    return false;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kStopEvent;
  // epoll_ctl copies the event, so one struct serves both registrations with a different tag.
  bool watched = epoll_ctl(acceptEpoll, EPOLL_CTL_ADD, stopFd, &ev) == 0;
  ev.data.u64 = kListenEvent;
  watched = watched && epoll_ctl(acceptEpoll, EPOLL_CTL_ADD, listenFd, &ev) == 0;
  if (!watched) {
    *error = SystemError("epoll_ctl");
    return false;
  }
  // Set before the thread exists, or AcceptLoop could see false and end at once. It also tells
  // Shutdown that there is a thread to join.
  running = true;
  acceptor = std::thread([this] { AcceptLoop(); });
  return true;
}

void HttpServer::Impl::AcceptLoop() {
  epoll_event events[2];
  int64_t lastPrune = NowMs();
  while (running) {
    // The one-second timeout lets pruning go on without traffic. A negative result skips the event
    // loop below.
    int n = epoll_wait(acceptEpoll, events, 2, paused ? kPauseMs : 1000);
    if (n < 0 && errno != EINTR) LogLine("http", SystemError("epoll_wait"));
    int64_t now = NowMs();
    if (paused && now >= pausedUntil) Resume();
    for (int i = 0; i < n; ++i) {
      // The stop event needs no branch: it only ends the wait, and the loop condition does the
      // rest.
      if (events[i].data.u64 == kListenEvent) AcceptAll();
    }
    if (now - lastPrune > 10000) {
      addresses.Prune(now);
      lastPrune = now;
    }
  }
}

void HttpServer::Impl::AcceptAll() {
  for (;;) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      Place(fd, addr);
      continue;
    }
    // The waiting client gave up or a signal came in between; the next connection may still be
    // good.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    if (errno == EMFILE || errno == ENFILE) {
      Shed shed = ShedOne();
      if (shed == Shed::kOne) continue;
      // The backlog is empty, so the listener is no longer readable and no pause is needed.
      if (shed == Shed::kNoneWaiting) return;
    } else {
      LogLine("http", SystemError("accept"));
    }
    // Out of memory, or of descriptors with no spare left: waiting a moment beats spinning.
    return Pause(NowMs());
  }
}

// The process is out of descriptors: the spare one makes room to accept the waiting
// connection and turn it away, so it does not sit in the backlog (and wake us) for ever.
HttpServer::Impl::Shed HttpServer::Impl::ShedOne() {
  // An earlier call may have failed to get the spare back, so it is tried again first.
  if (spareFd < 0) spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (spareFd < 0) return Shed::kFailed;
  // Frees one slot for accept4 to use; TurnAway closes that socket and the reopening below takes
  // the slot back. Another thread may grab it in between, and then accept4 or the reopening fails.
  close(spareFd);
  int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  // Worked out here because the open below can change errno.
  bool noneWaiting = fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  if (fd >= 0) TurnAway(fd, 503, "Server busy", 1);
  spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int64_t now = NowMs();
  if (now - lastShedLog > 10000) {
    LogLine("http", "out of file descriptors: new connections are turned away (raise LimitNOFILE)");
    lastShedLog = now;
  }
  if (noneWaiting) return Shed::kNoneWaiting;
  return fd >= 0 ? Shed::kOne : Shed::kFailed;
}

void HttpServer::Impl::Place(int fd, const sockaddr_storage& addr) {
  int yes = 1;
  // Turns off Nagle's algorithm, so small writes don't wait for earlier ones to be acknowledged.
  if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes) != 0 && errno != EOPNOTSUPP)
    LogLine("http", SystemError("TCP_NODELAY"));
  int total = 0;
  // Both picks change only on a strictly better count, so ties go to the earlier loop: counts 5,
  // 3, 3 choose the second.
  EventLoop* emptiest = loops.front().get();
  EventLoop* idlest = loops.front().get();
  for (auto& loop : loops) {
    total += loop->ConnectionCount();
    if (loop->ConnectionCount() < emptiest->ConnectionCount()) emptiest = loop.get();
    if (loop->IdleCount() > idlest->IdleCount()) idlest = loop.get();
  }
  std::string address = AddressText(addr);
  // Success counts the connection to its address, so the refusal further down has to give it back
  // with CloseConnection.
  if (!addresses.OpenConnection(address)) return TurnAway(fd, 429, "Too many connections", 5);
  // With cap 944 and slack 20, a total of 943 is adopted plainly, 944 to 963 need an idle
  // connection to give way, and 964 is answered with 503.
  if (total < cap) return emptiest->Adopt(fd, address, false);
  // Full: a keep-alive connection that only waits gives way to the new one, in the loop that
  // takes the new one in. Past the slack for give-ways under way, or with none idle, no room.
  if (idlest->IdleCount() == 0 || total >= cap + slack) {
    addresses.CloseConnection(address);
    return TurnAway(fd, 503, "Server busy", 1);
  }
  idlest->Adopt(fd, address, true);
}

// The listener leaves the epoll set because epoll is level-triggered here: a waiting connection
// would wake the thread again at once. A call while already paused only moves the end.
void HttpServer::Impl::Pause(int64_t now) {
  if (!paused && epoll_ctl(acceptEpoll, EPOLL_CTL_DEL, listenFd, nullptr) != 0) LogLine("http", SystemError("epoll_ctl"));
  paused = true;
  pausedUntil = now + kPauseMs;
}

void HttpServer::Impl::Resume() {
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kListenEvent;
  // If the listener can't be added back, the pause stays on and the next attempt comes after
  // another kPauseMs.
  if (epoll_ctl(acceptEpoll, EPOLL_CTL_ADD, listenFd, &ev) != 0) {
    LogLine("http", SystemError("epoll_ctl"));
    pausedUntil = NowMs() + kPauseMs;
    return;
  }
  paused = false;
}

// The acceptor is joined first, so no loop is handed a connection after it was stopped; the
// descriptors close last, when the thread that waited on them is gone.
void HttpServer::Impl::Shutdown() {
  // The exchange lets only one call wake and join the thread, so Stop followed by the destructor
  // does not join twice.
  if (running.exchange(false)) {
    uint64_t one = 1;
    if (write(stopFd, &one, sizeof one) < 0) LogLine("http", SystemError("eventfd write"));
    acceptor.join();
  }
  for (auto& loop : loops) loop->Stop();
  for (int* fd : {&listenFd, &acceptEpoll, &stopFd, &spareFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

HttpServer::HttpServer(HttpServerOptions options, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

// Destroying a thread that is still joinable would terminate the process, so the acceptor has to
// be joined here.
HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::string* error) {
  long files = RaiseOpenFileLimit();
  // A limit of 1024 with 4 workers reserves 64 + 16 = 80, leaving room for 944, so the cap is 944
  // even if maxConnections is 20000.
  long room = std::max(16L, files - ReservedDescriptors(impl_->options.workers));
  impl_->cap = static_cast<int>(std::min<long>(impl_->options.maxConnections, room));
  // Taken out of the reserve: 80 / 4 = 20, so cap and slack together reach 964, still below 1024.
  impl_->slack = ReservedDescriptors(impl_->options.workers) / 4;
  if (!impl_->Bind(error) || !impl_->StartLoops(error) || !impl_->StartAcceptor(error)) {
    impl_->Shutdown();
    return false;
  }
  return true;
}

void HttpServer::Stop() { impl_->Shutdown(); }

int HttpServer::Port() const { return impl_->port; }

int HttpServer::ConnectionCap() const { return impl_->cap; }

}  // namespace server
