/*
 * Builds one Request from bytes that arrive in pieces of any size. Feed passes them to FeedHead
 * until the blank line, then uses nothing until Admit, and after that FeedBody counts up to the
 * declared length. Each call tells how many bytes it used, and the caller offers the rest again
 * after Admit or, for a following request, after Reset. Failures go through Fail, and only Reset
 * leads out of that state.
 */
#include "server/http/request_parser.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

namespace server {

namespace {
std::string Lower(std::string text) {
  // The cast matters: std::tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
  });
}

// Writes all of `size` bytes; false on a write error.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    // A signal is no failure, and a short write just goes round again with the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

void RequestParser::Reset() {
  state_ = State::kNeedMore;
  head_.clear();
  headersDone_ = false;
  admitted_ = false;
  expectContinue_ = false;
  keepAlive_ = true;
  bodyLength_ = 0;
  bodyReceived_ = 0;
  // Only forgotten, not closed: the descriptor belongs to whoever passed it to Admit.
  spoolFd_ = -1;
  request_ = Request{};
  errorStatus_ = 0;
  errorMessage_.clear();
}

void RequestParser::Fail(int status, std::string message) {
  state_ = State::kError;
  errorStatus_ = status;
  errorMessage_ = std::move(message);
}

// Leaves a fresh Request behind but does not touch the state, so Reset is still needed before the
// next request.
Request RequestParser::TakeRequest() {
  Request out = std::move(request_);
  request_ = Request{};
  return out;
}

size_t RequestParser::Feed(const char* data, size_t size) {
  if (state_ != State::kNeedMore) return 0;
  return headersDone_ ? FeedBody(data, size) : FeedHead(data, size);
}

void RequestParser::Admit(int spoolFd) {
  if (state_ != State::kHeadComplete) return;
  admitted_ = true;
  spoolFd_ = spoolFd;
  // The length was already checked against maxBodyBytes, which bounds this allocation.
  if (spoolFd_ < 0) request_.body.reserve(bodyLength_);
  // Without a body no byte will come to finish the request in FeedBody, so it completes here.
  state_ = bodyLength_ == 0 ? State::kComplete : State::kNeedMore;
}

size_t RequestParser::FeedHead(const char* data, size_t size) {
  // Look for the end of the head, allowing the terminator to straddle two reads.
  size_t before = head_.size();
  // Room for the limit plus the four terminator bytes; std::min keeps the unsigned subtraction
  // from wrapping.
  size_t room = limits_.maxHeaderBytes + 4 - std::min(before, limits_.maxHeaderBytes + 4);
  size_t take = std::min(size, room);
  head_.append(data, take);
  // Starts three bytes back. If 100 bytes ended in "\r\n\r" and "\n" arrives now, the match is at
  // 97 and used is 97 + 4 - 100 = 1.
  size_t end = head_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
  if (end == std::string::npos) {
    if (head_.size() > limits_.maxHeaderBytes) Fail(431, "Request header too large");
    return take;
  }
  size_t used = end + 4 - before;
  // Drops body bytes that came along, which stay with the caller, but keeps the last line's CRLF,
  // so ParseHeaderLines finds an end for every line.
  head_.resize(end + 2);
  if (!ParseHead()) return used;
  headersDone_ = true;
  state_ = State::kHeadComplete;
  return used;
}

size_t RequestParser::FeedBody(const char* data, size_t size) {
  // Stops at the body's end: with 6 of 10 bytes received and 9 offered, 4 are taken and 5 belong
  // to the next request.
  size_t take = std::min(bodyLength_ - bodyReceived_, size);
  if (spoolFd_ >= 0) {
    if (!WriteAll(spoolFd_, data, take)) {
      Fail(500, "The upload could not be written to disk");
      return take;
    }
  } else {
    request_.body.append(data, take);
  }
  bodyReceived_ += take;
  if (bodyReceived_ == bodyLength_) state_ = State::kComplete;
  return take;
}

bool RequestParser::ParseHead() {
  size_t lineEnd = head_.find("\r\n");
  // The order matters: ReadFraming looks up headers the step before has stored, and the first
  // failure stops the chain with its error set.
  return ParseRequestLine(head_.substr(0, lineEnd)) && ParseHeaderLines(lineEnd + 2) && ReadFraming();
}

bool RequestParser::ParseRequestLine(const std::string& line) {
  size_t sp1 = line.find(' ');
  size_t sp2 = line.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) {
    Fail(400, "Malformed request line");
    return false;
  }
  request_.method = line.substr(0, sp1);
  request_.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string version = line.substr(sp2 + 1);
  if (!IsToken(request_.method) || request_.target.empty() || request_.target[0] != '/' ||
      (version != "HTTP/1.1" && version != "HTTP/1.0")) {
    Fail(400, "Malformed request line");
    return false;
  }
  // HTTP/1.1 connections persist by default and 1.0 ones do not; ReadFraming lets the Connection
  // header override this.
  keepAlive_ = version == "HTTP/1.1";
  size_t qmark = request_.target.find('?');
  request_.path = request_.target.substr(0, qmark);
  if (qmark != std::string::npos) request_.query = ParseQueryString(request_.target.substr(qmark + 1));
  return true;
}

bool RequestParser::ParseHeaderLines(size_t pos) {
  while (pos < head_.size()) {
    size_t end = head_.find("\r\n", pos);
    std::string header = head_.substr(pos, end - pos);
    pos = end + 2;
    size_t colon = header.find(':');
    // A space before the colon, as in "Host : x", fails here because a space is no token
    // character.
    if (colon == std::string::npos || !IsToken(header.substr(0, colon))) {
      Fail(400, "Malformed header");
      return false;
    }
    if (request_.headers.size() >= limits_.maxHeaders) {
      Fail(431, "Too many headers");
      return false;
    }
    std::string name = Lower(header.substr(0, colon));
    std::string value = Trim(header.substr(colon + 1));
    // Two different lengths would leave the body's end in doubt; equal repeats pass.
    if (name == "content-length" && request_.headers.count(name) && request_.headers[name] != value) {
      Fail(400, "Conflicting Content-Length");
      return false;
    }
    request_.headers[name] = value;
  }
  return true;
}

bool RequestParser::ReadFraming() {
  // Without decoding chunks the parser can't tell where such a body ends, and would take its bytes
  // for the next request.
  if (request_.headers.count("transfer-encoding")) {
    Fail(501, "Transfer-Encoding is not supported; send Content-Length");
    return false;
  }
  const std::string connection = Lower(request_.Header("connection"));
  if (connection == "close") keepAlive_ = false;
  if (connection == "keep-alive") keepAlive_ = true;
  auto length = request_.headers.find("content-length");
  if (length != request_.headers.end()) {
    const std::string& text = length->second;
    unsigned long long value = 0;
    // from_chars accepts no sign or space and reports overflow; the check on ptr refuses trailing
    // text such as "12abc".
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) {
      Fail(400, "Invalid Content-Length");
      return false;
    }
    if (value > limits_.maxBodyBytes) {
      Fail(413, "Request body too large");
      return false;
    }
    bodyLength_ = static_cast<size_t>(value);
  }
  expectContinue_ = Lower(request_.Header("expect")) == "100-continue";
  return true;
}

}  // namespace server
