// Message: a message from the operators ("Messages"), shown once per device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lex {

class Message {
 public:
  static constexpr const char* kRecordName = "Message";

  std::int32_t messageId = 0;
  std::optional<std::string> title;  // plain text, not a localization key
  std::optional<std::string> desc;   // plain text
  bool show = false;
  std::optional<std::string> os;       // empty: every device; else the platforms it is for
  std::optional<std::string> version;  // empty: every version; else the only one that shows it

  static Message ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("MessageId", self.messageId);
    v.Field("Title", self.title);
    v.Field("Desc", self.desc);
    v.Field("Show", self.show);
    v.Field("Os", self.os);
    v.Field("Version", self.version);
  }
};

}  // namespace lex
