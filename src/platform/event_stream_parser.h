// Reads a server-sent-event stream as it arrives, in chunks cut anywhere: "event:" and "data:"
// lines build an event, a blank line delivers it, lines starting with ":" are comments
// (keep-alive pings) and other fields are ignored. Lines may end in LF, CRLF or CR.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class EventStreamParser {
 public:
  using Deliver = std::function<void(const std::string& event, const std::string& data)>;
  explicit EventStreamParser(Deliver deliver) : deliver_(std::move(deliver)) {}

  void Feed(std::string_view chunk);

 private:
  void Line(std::string_view line);
  void Dispatch();

  Deliver deliver_;
  std::string line_;
  bool afterCarriageReturn_ = false;
  std::string event_;
  std::string data_;
  bool hasData_ = false;
};

}  // namespace platform
