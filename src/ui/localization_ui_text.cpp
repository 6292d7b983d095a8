/*
 * Looks the key up once at start and writes the result into the object, whose text stays untouched
 * when the lookup gives an empty string.
 */
#include "ui/localization_ui_text.h"

#include "engine/log.h"
#include "ui/text_utils.h"

namespace lex {

void LocalizationUIText::Start() {
  if (key.empty()) engine::LogError("localization", "COULDN'T FIND A KEY!");
  std::string text = TextUtils::GetLocalText(key);
  if (text.empty()) {
    engine::LogError("localization", "TEXT IS NULL OR EMPTY!");
    return;
  }
  TextUtils::SetText(Object(), text);
}

}  // namespace lex
