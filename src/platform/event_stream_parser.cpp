/*
 * Splits chunks into lines and lines into fields, keeping all progress in members so that a chunk
 * may end anywhere, even between CR and LF.
 */
#include "platform/event_stream_parser.h"

namespace platform {

void EventStreamParser::Feed(std::string_view chunk) {
  for (char c : chunk) {
    if (c == '\n' && afterCarriageReturn_) {  // the LF of a CRLF ended the line already
      afterCarriageReturn_ = false;
      continue;
    }
    afterCarriageReturn_ = c == '\r';
    if (c == '\n' || c == '\r') {
      Line(line_);
      line_.clear();
    } else {
      line_ += c;
    }
  }
}

void EventStreamParser::Line(std::string_view line) {
  if (line.empty()) {
    Dispatch();
    return;
  }
  if (line.front() == ':') return;
  size_t colon = line.find(':');
  std::string_view field = line.substr(0, colon);
  // A line without a colon is a field with an empty value; only one leading space is dropped.
  std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (field == "event") {
    event_ = value;
  } else if (field == "data") {
    // hasData_ decides, not data_: an empty first data line followed by "b" must give "\nb".
    if (hasData_) data_ += '\n';
    data_ += value;
    hasData_ = true;
  }
}

void EventStreamParser::Dispatch() {
  // An event without data lines is dropped, as browsers do.
  if (hasData_ && deliver_) deliver_(event_.empty() ? "message" : event_, data_);
  // Cleared after a dropped event too, which keeps its name off the next one.
  event_.clear();
  data_.clear();
  hasData_ = false;
}

}  // namespace platform
