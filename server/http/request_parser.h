// Incremental HTTP/1.1 request parser: bytes go in as they arrive, a complete Request comes out.
// Bodies need Content-Length; limits on header and body size keep a peer from exhausting memory.
// Once the head is parsed the parser pauses, so its owner can look at the head (who asks, how
// big the body is) before a single body byte is taken in, and say where the body goes.
#pragma once

#include <cstddef>
#include <string>

#include "server/http/http_message.h"

namespace server {

struct ParserLimits {
  size_t maxHeaderBytes = 64 * 1024;
  size_t maxBodyBytes = 16 * 1024 * 1024;
  size_t maxHeaders = 100;
};

class RequestParser {
 public:
  enum class State { kNeedMore, kHeadComplete, kComplete, kError };

  explicit RequestParser(ParserLimits limits) : limits_(limits) {}

  // Consumes bytes from `data`; returns how many were used. Feeding pauses (uses nothing) in
  // kHeadComplete until Admit, and stops in kComplete (the rest belongs to the next request)
  // and kError.
  size_t Feed(const char* data, size_t size);
  // Lets the body in: kept in the request, or written to `spoolFd` (an open file) when >= 0.
  void Admit(int spoolFd = -1);
  State GetState() const { return state_; }
  // Error status (400, 411, 413, 431, 501, 500 for a spool that cannot be written) and message
  // when the state is kError.
  int ErrorStatus() const { return errorStatus_; }
  const std::string& ErrorMessage() const { return errorMessage_; }
  // True once the body is admitted and the head asked for "100-continue".
  bool WantsContinue() const { return admitted_ && expectContinue_ && state_ == State::kNeedMore; }
  bool HeadStarted() const { return !head_.empty() || headersDone_; }
  bool HeadersDone() const { return headersDone_; }
  bool KeepAlive() const { return keepAlive_; }
  size_t BodyLength() const { return bodyLength_; }
  size_t BodyReceived() const { return bodyReceived_; }
  // The head (and, once complete, the body) parsed so far.
  const Request& Peek() const { return request_; }
  Request TakeRequest();
  void Reset();

 private:
  void Fail(int status, std::string message);
  size_t FeedHead(const char* data, size_t size);
  size_t FeedBody(const char* data, size_t size);
  bool ParseHead();
  bool ParseRequestLine(const std::string& line);
  bool ParseHeaderLines(size_t pos);
  bool ReadFraming();

  ParserLimits limits_;
  State state_ = State::kNeedMore;
  std::string head_;
  bool headersDone_ = false;
  bool admitted_ = false;
  bool expectContinue_ = false;
  bool keepAlive_ = true;
  size_t bodyLength_ = 0;
  size_t bodyReceived_ = 0;
  int spoolFd_ = -1;
  Request request_;
  int errorStatus_ = 0;
  std::string errorMessage_;
};

}  // namespace server
