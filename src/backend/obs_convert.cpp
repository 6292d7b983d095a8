/*
 * Moves protected values in and out of plain JSON for the Writer and Reader. Numbers and flags go
 * through the same json_form helpers as unprotected fields, so both kinds follow the same rules
 * and share one stored form.
 */
#include "backend/obs_convert.h"

#include "backend/json_form_impl.h"

namespace lex {

template <class T>
void ObsConvert::WriteJson(JsonValue& out, const Obscured<T>& value) {
  if constexpr (std::is_same_v<T, float>)
    out = json_form::FloatForJson(value.Get());
  else
    out = value.Get();
}

// Value() yields a plain string, so Writer::Field writes null itself for absent text and does not
// come here.
void ObsConvert::WriteJson(JsonValue& out, const ObscuredText& value) { out = value.Value(); }

template <class T>
std::optional<Obscured<T>> ObsConvert::ReadJson(const JsonValue& in, std::string& error) {
  // Nothing with the error left empty stands for null; Reader::Field tells it from a failure by
  // that.
  if (in.is_null()) return std::nullopt;
  T plain{};
  bool read = false;
  if constexpr (std::is_same_v<T, std::int32_t>)
    read = json_form::ReadInt(in, plain, error);
  else if constexpr (std::is_same_v<T, float>)
    read = json_form::ReadFloat(in, plain, error);
  else if constexpr (std::is_same_v<T, double>)
    read = json_form::ReadDouble(in, plain, error);
  else if constexpr (std::is_same_v<T, bool>)
    read = json_form::ReadBool(in, plain, error);
  if (!read) return std::nullopt;
  return Obscured<T>(plain);
}

std::optional<ObscuredText> ObsConvert::ReadJson(const JsonValue& in, std::string&) {
  if (!in.is_null()) engine::LogError("json", "Code not implemented yet!");
  return std::nullopt;
}

// The template bodies exist only in this .cpp, so other files link against these instantiations.
// Another value type needs its own pair here and a branch in ReadJson.
template void ObsConvert::WriteJson<std::int32_t>(JsonValue&, const Obscured<std::int32_t>&);
template void ObsConvert::WriteJson<float>(JsonValue&, const Obscured<float>&);
template void ObsConvert::WriteJson<double>(JsonValue&, const Obscured<double>&);
template void ObsConvert::WriteJson<bool>(JsonValue&, const Obscured<bool>&);
template std::optional<Obscured<std::int32_t>> ObsConvert::ReadJson<std::int32_t>(const JsonValue&, std::string&);
template std::optional<Obscured<float>> ObsConvert::ReadJson<float>(const JsonValue&, std::string&);
template std::optional<Obscured<double>> ObsConvert::ReadJson<double>(const JsonValue&, std::string&);
template std::optional<Obscured<bool>> ObsConvert::ReadJson<bool>(const JsonValue&, std::string&);

}  // namespace lex
