// ObsConvert: the one custom converter of the JSON form, between protected values and JSON.
// Numbers and flags are written as JSON numbers and true / false, text as a JSON string.
// Reading gives nothing for JSON null; it can read numbers and flags but not text, so
// protected text reaches a record only through its constructor (see json_form.h).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "backend/obscured.h"

namespace lex {

using JsonValue = nlohmann::ordered_json;

class ObsConvert {
 public:
  ObsConvert() = delete;

  // Defined for std::int32_t, float, double and bool.
  template <class T>
  static void WriteJson(JsonValue& out, const Obscured<T>& value);
  static void WriteJson(JsonValue& out, const ObscuredText& value);

  // Nothing for JSON null; nothing and `error` for a value of another kind.
  template <class T>
  static std::optional<Obscured<T>> ReadJson(const JsonValue& in, std::string& error);
  // Always nothing: logs "Code not implemented yet!" unless the value is JSON null.
  static std::optional<ObscuredText> ReadJson(const JsonValue& in, std::string& error);
};

}  // namespace lex
