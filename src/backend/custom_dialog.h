// CustomDialog: a promotion or announcement dialog defined on the server ("CustomDialogs"),
// with the conditions under which it is shown. Its title is its identity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lex {

class CustomDialog {
 public:
  static constexpr const char* kRecordName = "CustomDialog";

  std::optional<std::string> title;
  std::optional<std::string> image;     // picture address
  std::optional<std::string> icon;      // HUD icon address while it is pending
  std::int32_t showWhenCoinsUnder = 0;  // 0: always
  std::int32_t showWhenLevel = 0;       // 0: any level
  bool show = false;
  bool showOnlyToVIP = false;
  bool hideFromVIP = false;
  std::int32_t showWhenAboveLevel = 0;     // 0: any level
  std::optional<std::string> os;           // empty: every platform
  std::optional<std::string> newLand;      // an island name, or empty
  std::int32_t moduloTimes = 0;            // 0: always
  std::int32_t questionWrongTimes = 0;     // 0: always
  std::optional<std::string> onlyVersion;  // empty: every version

  static CustomDialog ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("Title", self.title);
    v.Field("Image", self.image);
    v.Field("Icon", self.icon);
    v.Field("ShowWhenCoinsUnder", self.showWhenCoinsUnder);
    v.Field("ShowWhenLevel", self.showWhenLevel);
    v.Field("Show", self.show);
    v.Field("ShowOnlyToVIP", self.showOnlyToVIP);
    v.Field("HideFromVIP", self.hideFromVIP);
    v.Field("ShowWhenAboveLevel", self.showWhenAboveLevel);
    v.Field("OS", self.os);
    v.Field("NewLand", self.newLand);
    v.Field("ModuloTimes", self.moduloTimes);
    v.Field("QuestionWrongTimes", self.questionWrongTimes);
    v.Field("OnlyVersion", self.onlyVersion);
  }
};

}  // namespace lex
