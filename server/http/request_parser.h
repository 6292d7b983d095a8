// Incremental HTTP/1.1 request parser: bytes go in as they arrive, a complete Request comes out.
// Bodies need Content-Length; limits on header and body size keep a peer from exhausting memory.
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
  enum class State { kNeedMore, kComplete, kError };

  explicit RequestParser(ParserLimits limits) : limits_(limits) {}

  // Consumes bytes from `data`; returns how many were used. Stop feeding once the state is
  // kComplete (the rest belongs to the next request) or kError.
  size_t Feed(const char* data, size_t size);
  State GetState() const { return state_; }
  // Error status (400, 411, 413, 431, 501) and message when the state is kError.
  int ErrorStatus() const { return errorStatus_; }
  const std::string& ErrorMessage() const { return errorMessage_; }
  // True once the headers are parsed and they asked for "100-continue" before the body.
  bool WantsContinue() const { return headersDone_ && expectContinue_ && state_ == State::kNeedMore; }
  bool HeadersDone() const { return headersDone_; }
  bool KeepAlive() const { return keepAlive_; }
  Request TakeRequest();
  void Reset();

 private:
  void Fail(int status, std::string message);
  bool ParseHead();

  ParserLimits limits_;
  State state_ = State::kNeedMore;
  std::string head_;
  bool headersDone_ = false;
  bool expectContinue_ = false;
  bool keepAlive_ = true;
  size_t bodyLength_ = 0;
  Request request_;
  int errorStatus_ = 0;
  std::string errorMessage_;
};

}  // namespace server
