// A small blocking HTTP/1.1 client over one keep-alive connection, and a reader of event
// streams. The operator command line, the tests and the load generator speak to the server
// through it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct HttpResult {
  int status = 0;  // 0 when the request failed; see error
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string error;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
 public:
  HttpClient(std::string host, int port, int timeoutMs = 30000);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpResult Send(const std::string& method, const std::string& target, const std::string& body = "",
                  const HeaderList& headers = {});
  HttpResult Get(const std::string& target) { return Send("GET", target); }

 private:
  bool Connect(std::string* error);
  void Disconnect();

  std::string host_;
  int port_;
  int timeoutMs_;
  int fd_ = -1;
  std::string buffer_;
};

class EventStreamClient {
 public:
  ~EventStreamClient();
  // Opens the stream; false with *error when the connection or the answer fails (the status of
  // a refused stream goes to *status).
  bool Open(const std::string& host, int port, const std::string& target, int* status, std::string* error);
  // The next event within timeoutMs; false on timeout or when the stream ended.
  bool Next(std::string* event, std::string* data, int timeoutMs);
  void Close();

 private:
  int fd_ = -1;
  std::string buffer_;
};

// Splits "http://host:port/prefix"; false when it is not such an address.
bool ParseHttpUrl(const std::string& url, std::string* host, int* port, std::string* prefix);

}  // namespace server
