// Web requests over libcurl. One worker thread runs every transfer at once (a curl multi
// handle), each with its own time limit; answers complete tasks whose continuations run on the
// main thread, and event-stream callbacks are posted to the main-thread queue of the thread
// that opened the stream. Log lines name the method and the address with its credentials
// redacted; bodies, headers and tokens are never logged.
//
// Event streams: `timeoutSeconds` bounds connecting; an open stream closes when nothing (not
// even a keep-alive) arrives for `streamSilenceSeconds`. There is no reconnecting: `onClosed`
// gets an empty text when the server ended the stream, otherwise what went wrong (a refusal
// such as "HTTP 401: Permission denied", or the network error). Nothing is delivered after
// `Close`.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/web_requests.h"

namespace platform {

class CurlWebRequests : public WebRequests {
 public:
  struct Options {
    size_t maxAnswerBytes = 64u << 20;  // larger answers fail rather than fill memory
    double streamSilenceSeconds = 90;    // three missed keep-alives of the backend
    double finishSecondsAtExit = 2;      // open requests get this long to finish at destruction
  };

  CurlWebRequests();
  explicit CurlWebRequests(Options options);
  // Streams close at once; open requests may finish for `finishSecondsAtExit` (a last batch of
  // events still goes out), then end with the error "shut down".
  ~CurlWebRequests() override;
  CurlWebRequests(const CurlWebRequests&) = delete;
  CurlWebRequests& operator=(const CurlWebRequests&) = delete;

  engine::Task<HttpResponse> Send(HttpRequest request) override;
  std::unique_ptr<EventStream> OpenEventStream(HttpRequest request, StreamCallbacks callbacks) override;

 struct Worker;  // the worker thread and its transfers

 private:
  std::shared_ptr<Worker> worker_;
};

// `url` fit for a log line: the values of credential query parameters ("auth", "token", "key"
// and the like) and any user information before the host are replaced by "<redacted>".
std::string RedactUrl(const std::string& url);

}  // namespace platform
