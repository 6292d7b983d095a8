/*
 * Parses and prints JSON text and supplies the scalar readers and the member lookup that Reader
 * and ObsConvert build on. The scalar readers share one contract: null stores the empty value and
 * succeeds, while a wrong kind returns false with the error set and leaves the output alone.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "backend/json_form_impl.h"

namespace lex {

// The last argument turns exceptions off, so malformed text comes back as a discarded value, which
// is turned into null here.
std::shared_ptr<JsonValue> ParseJson(std::string_view text) {
  auto value = std::make_shared<JsonValue>(JsonValue::parse(text.begin(), text.end(), nullptr, false));
  if (value->is_discarded()) return nullptr;
  return value;
}

// Indent -1 keeps the text on one line. The replace handler substitutes invalid UTF-8, on which
// the default handler would throw.
std::string DumpJson(const JsonValue& value) {
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

namespace json_form {

// Widening 0.15f directly would print as 0.15000000596046448; going through its shortest text
// "0.15" yields the double that prints as 0.15.
double FloatForJson(float value) {
  if (!std::isfinite(value)) return value;
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double widened = value;
  if (ec == std::errc()) std::from_chars(buffer, end, widened);
  return widened;
}

bool ReadInt(const JsonValue& in, std::int32_t& out, std::string& error) {
  if (in.is_null()) {
    out = 0;
    return true;
  }
  if (!in.is_number()) return Reader::Fail(error, "a whole number");
  double number = in.get<double>();
  if (in.is_number_integer() && !in.is_number_unsigned()) number = static_cast<double>(in.get<std::int64_t>());
  // 3.0 passes, 3.5 and 2147483648 do not. The range must be checked before the cast, which is
  // undefined for a double that does not fit.
  if (number != std::floor(number) || number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max())
    return Reader::Fail(error, "a 32-bit whole number");
  out = static_cast<std::int32_t>(number);
  return true;
}

bool ReadDouble(const JsonValue& in, double& out, std::string& error) {
  if (in.is_null()) {
    out = 0;
    return true;
  }
  if (!in.is_number()) return Reader::Fail(error, "a number");
  out = in.get<double>();
  return true;
}

bool ReadFloat(const JsonValue& in, float& out, std::string& error) {
  double wide = 0;
  if (!ReadDouble(in, wide, error)) return false;
  out = static_cast<float>(wide);
  return true;
}

bool ReadBool(const JsonValue& in, bool& out, std::string& error) {
  if (in.is_null()) {
    out = false;
    return true;
  }
  if (!in.is_boolean()) return Reader::Fail(error, "true or false");
  out = in.get<bool>();
  return true;
}

bool ReadText(const JsonValue& in, std::optional<std::string>& out, std::string& error) {
  if (in.is_null()) {
    out.reset();
    return true;
  }
  if (!in.is_string()) return Reader::Fail(error, "text");
  out = in.get<std::string>();
  return true;
}

namespace {
// The casts are needed because std::tolower is undefined for negative char values other than EOF.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}
}  // namespace

// Without an exact match the first member in written order wins. The pointer refers into `object`,
// so it is valid only while that stays alive and unchanged.
const JsonValue* FindMember(const JsonValue& object, const char* key) {
  auto exact = object.find(key);
  if (exact != object.end()) return &*exact;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (EqualsIgnoringCase(it.key(), key)) return &it.value();
  return nullptr;
}

}  // namespace json_form
}  // namespace lex
