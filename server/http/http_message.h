// Requests and responses as the HTTP server hands them to handlers: a handler reads a Request
// and fills a Response. A streaming response keeps the connection open and hands the handler a
// Stream to send server-sent events on from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace server {

struct Request {
  std::string method;
  std::string target;  // as sent: path plus query
  std::string path;    // raw path, not decoded
  std::map<std::string, std::string> query;  // decoded names and values
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string bodyFile;  // the body's file when it was written to disk as it came (body is empty)
  std::string peer;      // the client's address (through a trusted proxy: the address it names)

  // The header's value, or "" when absent. `name` in lower case.
  const std::string& Header(const std::string& name) const;
  // The query value, or "" when absent.
  const std::string& Query(const std::string& name) const;
  bool HasQuery(const std::string& name) const { return query.count(name) > 0; }
};

// An open server-sent-events connection. Thread-safe; Send after the peer went away is a no-op.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual bool Send(const std::string& bytes) = 0;  // false once the stream is closed
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Called once (on the server's thread) when the peer closes or the server stops.
  virtual void OnClose(std::function<void()> callback) = 0;

  bool SendEvent(const std::string& event, const std::string& data);
};

struct Response;

// The answer to one request, sent later from any thread (Response::Later). Copies share one
// answer: the first call sends it, later calls do nothing, and should every copy go without a
// call the request is answered 500, so no client waits for ever.
class Reply {
 public:
  using Send = std::function<void(Response&&)>;
  Reply() = default;
  explicit Reply(Send send);
  void operator()(Response response) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // When set, the server sends the headers of an event stream, keeps the connection and calls
  // this with the stream once the headers are on their way.
  std::function<void(std::shared_ptr<Stream>)> onStream;
  // Set by the server that runs the handler: how a reply for this request is made.
  std::function<Reply()> makeReply;

  // For a handler that answers once something finishes elsewhere (a commit): the server sends
  // nothing for this request, and reads no further request of its connection, until the reply
  // is called; what this response holds is not sent.
  Reply Later() {
    later_ = true;
    return makeReply();
  }
  bool IsLater() const { return later_; }

  void Json(int code, std::string text) {
    status = code;
    contentType = "application/json";
    body = std::move(text);
  }
  void Error(int code, const std::string& message);
  void AddHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
  }

 private:
  bool later_ = false;
};

// What becomes of a request's body, decided from its head alone before any of the body is
// read: kept in memory, written to a file as it arrives (a large upload), or refused unread
// with `refusal`.
struct BodyPlan {
  bool toFile = false;
  bool refused = false;
  Response refusal;
};
using BodyPlanner = std::function<BodyPlan(const Request& head)>;

std::string StatusText(int status);
std::string UrlDecode(const std::string& text, bool plusIsSpace);
std::string UrlEncode(const std::string& text);
// Splits "a=1&b=2" into decoded pairs (later names win).
std::map<std::string, std::string> ParseQueryString(const std::string& text);

}  // namespace server
