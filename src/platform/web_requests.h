// Web requests: GET and POST (any method) with headers and text answers, and long-lived
// server-sent-event streams. Answers arrive as tasks whose continuations run on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/task.h"
#include "platform/facility.h"

namespace platform {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 30;
};

struct HttpResponse {
  int status = 0;           // 0 when no answer came (network error)
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string error;        // empty when an answer came
  bool Ok() const { return error.empty() && status >= 200 && status < 300; }
  std::string Header(const std::string& name) const;  // case-insensitive; empty when absent
};

// An open event stream; closing it (or destroying it) ends the connection.
class EventStream {
 public:
  virtual ~EventStream() = default;
  virtual void Close() = 0;
};

struct StreamCallbacks {
  // Both run on the main thread.
  std::function<void(const std::string& event, const std::string& data)> onEvent;
  std::function<void(const std::string& error)> onClosed;
};

class WebRequests {
 public:
  virtual ~WebRequests() = default;
  virtual engine::Task<HttpResponse> Send(HttpRequest request) = 0;
  virtual std::unique_ptr<EventStream> OpenEventStream(HttpRequest request, StreamCallbacks callbacks) = 0;
};

// Until a real implementation is installed every request fails as offline.
class OfflineWebRequests : public WebRequests {
 public:
  engine::Task<HttpResponse> Send(HttpRequest) override;
  std::unique_ptr<EventStream> OpenEventStream(HttpRequest, StreamCallbacks callbacks) override;
};

using Web = Facility<WebRequests, OfflineWebRequests>;

// Percent-encoding of everything but letters, digits and - . _ ~ (query values, form fields).
std::string EncodeUrlComponent(std::string_view text);

}  // namespace platform
