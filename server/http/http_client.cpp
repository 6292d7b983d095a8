/*
 * Builds HTTP/1.1 requests as text, sends them over blocking sockets and cuts the answers out of a
 * byte buffer. The request client and the event stream client share the helpers for connecting,
 * sending, reading and head parsing. Each object appends what it receives to its own buffer and
 * removes only what it has consumed, so bytes that arrive early wait there for the next step. A
 * request connects on demand and may be sent a second time when a kept connection turns out to be
 * gone. A stream has to be opened before events can be taken from it.
 */
#include "server/http/http_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace server {

namespace {

// Tries the resolved addresses in order and keeps the first that accepts. The caller owns the
// returned descriptor; on -1 *error says whether resolving or connecting failed.
int ConnectTo(const std::string& host, int port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) {
    *error = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  for (addrinfo* ai = found; ai; ai = ai->ai_next) {
    fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) break;
    close(fd);
    // Without this reset, a failure on the last address would leave the number of a closed
    // descriptor to be returned as a connection.
    fd = -1;
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *error = "cannot connect to " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    return -1;
  }
  int yes = 1;
  // Small requests leave at once instead of waiting for earlier data to be acknowledged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

// Also true when the peer has closed or the socket has failed; the recv that follows tells these
// apart from data. A timeout of 0 only asks and does not wait.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

// Reads more bytes into buffer; false on close, error or timeout.
bool ReadMore(int fd, std::string* buffer, int timeoutMs) {
  if (!WaitReadable(fd, timeoutMs)) return false;
  char chunk[16384];
  ssize_t n = recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer->append(chunk, static_cast<size_t>(n));
  return true;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a write to a closed peer
// into an error return; the default would be a SIGPIPE that ends the process.
bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Parses a status line and headers ending at `end`.
void ParseHead(const std::string& head, HttpResult* result) {
  size_t lineEnd = head.find("\r\n");
  std::string status = head.substr(0, lineEnd);
  size_t space = status.find(' ');
  // "HTTP/1.1 404 Not Found" gives 404, since atoi stops at the second space.
  result->status = space == std::string::npos ? 0 : std::atoi(status.c_str() + space + 1);
  size_t pos = lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    // Callers cut the head off before its blank line, so the last header has no line end of its
    // own.
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t v = line.find_first_not_of(' ', colon + 1);
      // A header that appears twice keeps its last value.
      result->headers[name] = v == std::string::npos ? "" : line.substr(v);
    }
    pos = end + 2;
  }
}

std::string RequestText(const std::string& method, const std::string& target, const std::string& host,
                        const std::string& body, const HeaderList& headers, bool withBody) {
  std::string text = method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  if (withBody) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "\r\n";
  text += body;
  return text;
}

}  // namespace

bool ParseHttpUrl(const std::string& url, std::string* host, int* port, std::string* prefix) {
  if (url.rfind("http://", 0) != 0) return false;
  std::string rest = url.substr(7);
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  *prefix = slash == std::string::npos ? "" : rest.substr(slash);
  if (!prefix->empty() && prefix->back() == '/') prefix->pop_back();
  size_t colon = authority.rfind(':');
  if (colon == std::string::npos) {
    *host = authority;
    *port = 80;
  } else {
    *host = authority.substr(0, colon);
    *port = std::atoi(authority.c_str() + colon + 1);
  }
  // A port without digits reads as 0 and is refused. The outputs are already written by then, so
  // they mean nothing after false.
  return !host->empty() && *port > 0;
}

HttpClient::HttpClient(std::string host, int port, int timeoutMs)
    : host_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {}

HttpClient::~HttpClient() { Disconnect(); }

// An open socket is taken as it is, without a check that the server still holds its end; Send
// finds that out.
bool HttpClient::Connect(std::string* error) {
  if (fd_ >= 0) return true;
  fd_ = ConnectTo(host_, port_, error);
  buffer_.clear();
  return fd_ >= 0;
}

void HttpClient::Disconnect() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
}

HttpResult HttpClient::Send(const std::string& method, const std::string& target, const std::string& body,
                            const HeaderList& headers) {
  HttpResult result;
  // An empty POST, PUT or PATCH still announces a length of 0, which tells the server that no body
  // follows.
  bool withBody = !body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
  std::string request = RequestText(method, target, host_, body, headers, withBody);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Has to be read before Connect, which would make every connection look open. After a
    // Disconnect the second pass sees false here, so a request goes out twice at most.
    bool reused = fd_ >= 0;
    if (!Connect(&result.error)) return result;
    if (!SendAll(fd_, request)) {
      // The server may have answered early (a refused body) and stopped reading.
      if (!WaitReadable(fd_, 0) && reused) {
        Disconnect();
        continue;
      }
    }
    size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore(fd_, &buffer_, timeoutMs_)) break;
    }
    if (headEnd == std::string::npos) {
      // Taken before Disconnect, which empties the buffer.
      bool nothing = buffer_.empty();
      Disconnect();
      if (reused && nothing) continue;  // the server closed an idle connection
      result.error = "no answer";
      return result;
    }
    ParseHead(buffer_.substr(0, headEnd), &result);
    buffer_.erase(0, headEnd + 4);
    size_t length = 0;
    auto it = result.headers.find("content-length");
    if (it != result.headers.end()) length = static_cast<size_t>(std::stoull(it->second));
    while (buffer_.size() < length) {
      if (!ReadMore(fd_, &buffer_, timeoutMs_)) {
        Disconnect();
        // ParseHead has already stored the server's status; 0 marks the whole request as failed.
        result.status = 0;
        result.error = "answer cut short";
        return result;
      }
    }
    result.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    // The lookup adds an empty "connection" entry to the result when the server sent none.
    if (result.headers["connection"] == "close") Disconnect();
    return result;
  }
  result.error = "connection lost";
  return result;
}

EventStreamClient::~EventStreamClient() { Close(); }

bool EventStreamClient::Open(const std::string& host, int port, const std::string& target, int* status,
                             std::string* error) {
  Close();
  fd_ = ConnectTo(host, port, error);
  if (fd_ < 0) return false;
  std::string request = RequestText("GET", target, host, "", {{"Accept", "text/event-stream"}}, false);
  if (!SendAll(fd_, request)) {
    *error = "cannot send request";
    Close();
    return false;
  }
  size_t headEnd;
  while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadMore(fd_, &buffer_, 10000)) {
      *error = "no answer";
      Close();
      return false;
    }
  }
  HttpResult head;
  ParseHead(buffer_.substr(0, headEnd), &head);
  // Events that came in together with the head stay in the buffer for Next.
  buffer_.erase(0, headEnd + 4);
  *status = head.status;
  if (head.status != 200 || head.headers["content-type"].find("text/event-stream") == std::string::npos) {
    *error = "stream refused with status " + std::to_string(head.status);
    Close();
    return false;
  }
  return true;
}

// A complete event already in the buffer is returned before time or socket are looked at, so even
// a timeout of 0 delivers it. A partial event survives a timeout and is completed by a later call.
bool EventStreamClient::Next(std::string* event, std::string* data, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t end = buffer_.find("\n\n");
    if (end != std::string::npos) {
      std::string block = buffer_.substr(0, end);
      buffer_.erase(0, end + 2);
      event->clear();
      data->clear();
      size_t pos = 0;
      // "event: job\ndata: 7" gives event "job" and data "7". Lines with other prefixes are
      // skipped, so a block without either field returns true with both strings empty.
      while (pos <= block.size()) {
        size_t lineEnd = block.find('\n', pos);
        if (lineEnd == std::string::npos) lineEnd = block.size();
        std::string line = block.substr(pos, lineEnd - pos);
        if (line.rfind("event: ", 0) == 0) *event = line.substr(7);
        if (line.rfind("data: ", 0) == 0) *data += line.substr(6);
        pos = lineEnd + 1;
      }
      return true;
    }
    // Recomputed on each pass, so a peer that sends a few bytes at a time cannot stretch the wait
    // beyond the deadline.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (fd_ < 0 || left <= 0 || !ReadMore(fd_, &buffer_, left)) return false;
  }
}

// Drops events not yet taken. Repeating it does nothing, which lets Open and the destructor call
// it unconditionally.
void EventStreamClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
}

}  // namespace server
