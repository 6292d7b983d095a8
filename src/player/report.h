// Report: a player's problem report ("Reports" / userId; the latest replaces the one before),
// carrying the whole player record.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "player/db_user.h"

namespace lex {

class Report {
 public:
  static constexpr const char* kRecordName = "Report";

  std::optional<std::string> applicationVersion;
  double time = 0;  // server time in milliseconds
  std::optional<std::string> desc;
  std::shared_ptr<DBUser> dbUser;
  std::optional<std::string> os;
  std::optional<std::string> deviceModel;

  static Report ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("ApplicationVersion", self.applicationVersion);
    v.Field("Time", self.time);
    v.Field("Desc", self.desc);
    v.Field("DBUser", self.dbUser);
    v.Field("OS", self.os);
    v.Field("DeviceModel", self.deviceModel);
  }
};

}  // namespace lex
