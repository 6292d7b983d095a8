// The JSON form of the game's records, the same on the device and in the cloud: compact text,
// keys in the order the record declares its fields, JSON null for absent text or records.
//
// A record lists its fields once, in declaration order, in a static template
//   template <class Self, class V> static void Fields(Self& self, V& v) {
//     v.ConstructorText("UserId", self.userId_);   // protected text passed to the constructor
//     v.Field("Coins", self.coins_);               // everything else
//   }
// names itself with `static constexpr const char* kRecordName`, and gives the value reading
// starts from with `static T ForReading()` (its constructor run with every argument absent).
// Its .cpp instantiates the four operations below with LEX_JSON_FORM(Type) from
// backend/json_form_impl.h.
//
// Reading matches keys ignoring case (an exact match first), ignores keys the record does not
// have, leaves absent keys at the record's constructed value and reads JSON null as 0, false,
// no text or no value (an optional flag). Text that is not JSON, or a value of the wrong kind, gives nothing and a log line.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lex {

using JsonValue = nlohmann::ordered_json;

template <class T>
std::string ToJsonText(const T& record);
template <class T>
std::optional<T> FromJsonText(std::string_view text);
template <class T>
void ToJsonValue(const T& record, JsonValue& out);
// Nothing when `in` is not of the record's shape; `error` then says why.
template <class T>
std::optional<T> FromJsonValue(const JsonValue& in, std::string& error);

// JSON text parsed with its members in their written order; nothing when it is not JSON.
std::shared_ptr<JsonValue> ParseJson(std::string_view text);
std::string DumpJson(const JsonValue& value);

}  // namespace lex
