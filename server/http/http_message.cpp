/*
 * Implements the parts of requests and responses that need more than a field access: lookups that
 * tolerate missing names, the one-time delayed reply, error bodies, status texts and URL coding.
 * Copies of a reply share one state, whose flag decides which call sends the answer and whose
 * destruction answers a request that nobody else did. Query parsing builds on the URL decoder.
 */
#include "server/http/http_message.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "server/http/server_log.h"

namespace server {

namespace {
// Lookups return references, so a missing name needs an object that outlives the call; a temporary
// "" would leave the reference dangling.
const std::string kEmpty;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

const std::string& Request::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? kEmpty : it->second;
}

const std::string& Request::Query(const std::string& name) const {
  auto it = query.find(name);
  return it == query.end() ? kEmpty : it->second;
}

// The blank line ends the event. Both arguments go in unchanged, so a newline inside data would
// start a new field line.
bool Stream::SendEvent(const std::string& event, const std::string& data) {
  return Send("event: " + event + "\ndata: " + data + "\n\n");
}

struct Reply::State {
  explicit State(Send s) : send(std::move(s)) {}
  ~State() {
    // exchange sets the flag and returns its old value in one step, so of several threads just one
    // sees false and sends.
    if (sent.exchange(true)) return;
    LogLine("http", "a request was left without an answer");
    Response response;
    response.Error(500, "Internal error");
    // Runs on whichever thread lets go of the last copy.
    send(std::move(response));
  }
  Send send;
  std::atomic<bool> sent{false};
};

Reply::Reply(Send send) : state_(std::make_shared<State>(std::move(send))) {}

void Reply::operator()(Response response) const {
  // A default-constructed reply has no state, and calling it does nothing.
  if (state_ && !state_->sent.exchange(true)) state_->send(std::move(response));
}

void Response::Error(int code, const std::string& message) {
  // Messages may quote input (a key, a name); bytes that are not UTF-8 must not stop the answer.
  Json(code, nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // A code not listed still gets a valid status line, with this filler as its text.
    default: return "Status";
  }
}

std::string UrlDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie within the text. A cut-off or malformed escape such as "%4" or "%zz" is
    // kept as it stands.
    if (c == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // For "%2F" the digits are 2 and 15, giving 47, the slash.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would be invalid for isalnum and would index before the
  // start of hex. Byte 0xE9 becomes "%E9".
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::map<std::string, std::string> ParseQueryString(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    if (!part.empty()) {
      size_t eq = part.find('=');
      // Decoding comes after the splitting, so an escaped "&" or "=" stays part of its name or
      // value.
      std::string name = UrlDecode(part.substr(0, eq), true);
      // A name without "=" is stored with an empty value, so HasQuery still finds it.
      std::string value = eq == std::string::npos ? "" : UrlDecode(part.substr(eq + 1), true);
      out[name] = value;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace server
