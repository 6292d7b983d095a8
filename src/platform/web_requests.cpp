/*
 * Fails requests and streams at once while no network implementation is installed, and holds the
 * header lookup and the percent-encoding of text for addresses.
 */
#include "platform/web_requests.h"

#include <algorithm>
#include <cctype>

namespace platform {

std::string HttpResponse::Header(const std::string& name) const {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  // When a header is repeated, the first one in the order received wins.
  for (auto& [key, value] : headers)
    if (lower(key) == lower(name)) return value;
  return "";
}

engine::Task<HttpResponse> OfflineWebRequests::Send(HttpRequest) {
  HttpResponse response;
  response.error = "no network facility installed";
  return engine::Task<HttpResponse>::FromResult(response);
}

namespace {
class ClosedStream : public EventStream {
 public:
  void Close() override {}
};
}  // namespace

std::unique_ptr<EventStream> OfflineWebRequests::OpenEventStream(HttpRequest, StreamCallbacks callbacks) {
  // onClosed runs before this returns, so the caller does not hold the stream yet when it is told.
  if (callbacks.onClosed) callbacks.onClosed("no network facility installed");
  return std::make_unique<ClosedStream>();
}

std::string EncodeUrlComponent(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, unsigned so that the shift gives 0 to 15: a space becomes %20 and a
  // two-byte UTF-8 letter becomes two escapes.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace platform
