// The writer and reader behind json_form.h. Include only from .cpp files that instantiate a
// record's JSON form (LEX_JSON_FORM), since it pulls in the full JSON library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "backend/json_form.h"
#include "backend/obs_convert.h"
#include "backend/obscured.h"

namespace lex {

// Having a kRecordName is what makes a type a record. The constraint keeps the templated Field
// overloads below from taking types that have no Fields list.
template <class T>
concept JsonRecord = requires {
  T::kRecordName;
};

namespace json_form {

// A float as the shortest decimal that reads back as the same float (0.15, not 0.150000006).
double FloatForJson(float value);

// Plain readers shared with ObsConvert: JSON null reads as 0 / false; false when the value is
// of another kind (`error` says which).
bool ReadInt(const JsonValue& in, std::int32_t& out, std::string& error);
bool ReadFloat(const JsonValue& in, float& out, std::string& error);
bool ReadDouble(const JsonValue& in, double& out, std::string& error);
bool ReadBool(const JsonValue& in, bool& out, std::string& error);
bool ReadText(const JsonValue& in, std::optional<std::string>& out, std::string& error);

// The member named `key`: an exact match, else one that differs only in letter case.
const JsonValue* FindMember(const JsonValue& object, const char* key);

// Builds one JSON object, adding a member per call in the order Fields makes the calls. The
// constructor replaces whatever the target held with an empty object, so a record always comes out
// as an object. The target is held by reference and must outlive the Writer.
class Writer {
 public:
  explicit Writer(JsonValue& out) : out_(out) { out_ = JsonValue::object(); }

  // Writing makes no difference between the two kinds of protected text; the separate name exists
  // for the Reader, which does.
  void ConstructorText(const char* key, const ObscuredText& text) { Field(key, text); }
  void Field(const char* key, const ObscuredText& text) {
    // Get() can tell absent text from empty text, but the converter writes a plain string, so null
    // has to be decided here.
    std::optional<std::string> plain = text.Get();
    if (plain)
      ObsConvert::WriteJson(out_[key], text);
    else
      out_[key] = nullptr;
  }
  template <class T>
  void Field(const char* key, const Obscured<T>& value) {
    ObsConvert::WriteJson(out_[key], value);
  }
  void Field(const char* key, const std::optional<std::string>& text) {
    if (text)
      out_[key] = *text;
    else
      out_[key] = nullptr;
  }
  void Field(const char* key, const std::optional<bool>& value) {
    if (value)
      out_[key] = *value;
    else
      out_[key] = nullptr;
  }
  void Field(const char* key, std::int32_t value) { out_[key] = value; }
  // Floats take the short decimal form, so 0.15f is written as 0.15; doubles are written as they
  // are.
  void Field(const char* key, float value) { out_[key] = FloatForJson(value); }
  void Field(const char* key, double value) { out_[key] = value; }
  void Field(const char* key, bool value) { out_[key] = value; }
  void Field(const char* key, const std::map<std::string, double>& values) {
    // An empty map becomes {} and not null. The names come out sorted, since std::map iterates in
    // key order.
    JsonValue& object = out_[key] = JsonValue::object();
    for (const auto& [name, value] : values) object[name] = value;
  }
  template <JsonRecord R>
  void Field(const char* key, const R& record) {
    // The nested Writer keeps a reference to this member. ordered_json holds its members in a
    // vector, so adding another key can move them; the nested record must be finished before the
    // next field is written, as it is here.
    ToJsonValue(record, out_[key]);
  }
  template <JsonRecord R>
  void Field(const char* key, const std::optional<R>& record) {
    if (record)
      ToJsonValue(*record, out_[key]);
    else
      out_[key] = nullptr;
  }
  template <JsonRecord R>
  void Field(const char* key, const std::shared_ptr<R>& record) {
    // A shared record is written out in full wherever it is referenced, so reading gives each
    // place its own copy and the sharing is lost.
    if (record)
      ToJsonValue(*record, out_[key]);
    else
      out_[key] = nullptr;
  }
  template <JsonRecord R>
  void Field(const char* key, const std::vector<R>& records) {
    JsonValue& list = out_[key] = JsonValue::array();
    // Each new element starts as null and becomes an object when the nested Writer is constructed
    // on it. List order is kept.
    for (const R& record : records) ToJsonValue(record, list.emplace_back());
  }
  // The check is ignored on writing: a record that would be rejected on reading is still written
  // as it stands. The parameter lets one Fields list serve both Writer and Reader.
  template <JsonRecord R, class Check>
  void RecordOrNew(const char* key, const R& record, Check) {
    Field(key, record);
  }

 private:
  JsonValue& out_;
};

// Fills a record member by member from one JSON object. After the first failure the remaining
// fields are skipped, so the record may be left half filled; FromJsonValue tests Failed() and
// drops it. The JSON is held by reference and must outlive the Reader.
class Reader {
 public:
  explicit Reader(const JsonValue& in) : in_(in) {}
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

  // Protected text reaches a record only through its constructor, as plain text.
  void ConstructorText(const char* key, ObscuredText& text) {
    // The text is read into a temporary and set only when the member exists and reads well. Null
    // therefore sets absent text, while a missing key leaves the constructed one.
    std::optional<std::string> plain;
    if (Read(key, [&](const JsonValue& v, std::string& e) { return ReadText(v, plain, e); })) text.Set(plain);
  }
  // Protected text as a property goes through the converter, which cannot read it.
  void Field(const char* key, ObscuredText& text) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      if (std::optional<ObscuredText> read = ObsConvert::ReadJson(v, e)) text = *read;
      return e.empty();
    });
  }
  template <class T>
  void Field(const char* key, Obscured<T>& value) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      // Null and a wrong kind both come back as nothing, and only the latter sets the error. Null
      // therefore stores a default value and succeeds, and the error text, not the returned value,
      // decides the outcome.
      std::optional<Obscured<T>> read = ObsConvert::ReadJson<T>(v, e);
      value = read ? *read : Obscured<T>();
      return e.empty();
    });
  }
  void Field(const char* key, std::optional<std::string>& text) {
    Read(key, [&](const JsonValue& v, std::string& e) { return ReadText(v, text, e); });
  }
  void Field(const char* key, std::optional<bool>& value) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      // Null means no value here, unlike the plain bool overload, which reads it as false.
      value.reset();
      if (v.is_null()) return true;
      if (!v.is_boolean()) return Fail(e, "true, false or null");
      value = v.get<bool>();
      return true;
    });
  }
  void Field(const char* key, std::int32_t& value) {
    Read(key, [&](const JsonValue& v, std::string& e) { return ReadInt(v, value, e); });
  }
  void Field(const char* key, float& value) {
    Read(key, [&](const JsonValue& v, std::string& e) { return ReadFloat(v, value, e); });
  }
  void Field(const char* key, double& value) {
    Read(key, [&](const JsonValue& v, std::string& e) { return ReadDouble(v, value, e); });
  }
  void Field(const char* key, bool& value) {
    Read(key, [&](const JsonValue& v, std::string& e) { return ReadBool(v, value, e); });
  }
  void Field(const char* key, std::map<std::string, double>& values) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      // Entries the constructor put in are replaced, not merged. {"a":1,"b":null} gives a = 1 and
      // b = 0, while a text value fails the whole record.
      values.clear();
      if (v.is_null()) return true;
      if (!v.is_object()) return Fail(e, "an object of numbers");
      for (const auto& [name, number] : v.items())
        if (!ReadDouble(number, values[name], e)) return false;
      return true;
    });
  }
  template <JsonRecord R>
  void Field(const char* key, R& record) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      // A plain member record has no empty state, so null leaves it as constructed; the optional
      // and shared_ptr overloads become empty instead.
      if (v.is_null()) return true;
      std::optional<R> read = FromJsonValue<R>(v, e);
      if (read) record = std::move(*read);
      return read.has_value();
    });
  }
  template <JsonRecord R>
  void Field(const char* key, std::optional<R>& record) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      record.reset();
      if (v.is_null()) return true;
      // On failure the nested call has already filled `e`, so returning false passes its message
      // up to the enclosing record.
      record = FromJsonValue<R>(v, e);
      return record.has_value();
    });
  }
  template <JsonRecord R>
  void Field(const char* key, std::shared_ptr<R>& record) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      record.reset();
      if (v.is_null()) return true;
      std::optional<R> read = FromJsonValue<R>(v, e);
      if (read) record = std::make_shared<R>(std::move(*read));
      return read.has_value();
    });
  }
  template <JsonRecord R>
  void Field(const char* key, std::vector<R>& records) {
    Read(key, [&](const JsonValue& v, std::string& e) {
      records.clear();
      if (v.is_null()) return true;
      if (!v.is_array()) return Fail(e, "a list");
      for (const JsonValue& item : v) {
        std::optional<R> read = FromJsonValue<R>(item, e);
        // One bad entry rejects the list and with it the enclosing record. A null entry counts as
        // bad, because FromJsonValue accepts only objects.
        if (!read) return false;
        records.push_back(std::move(*read));
      }
      return true;
    });
  }

  // A member record whose damage must not cost the record around it: when it does not read, or
  // `isSound` rejects what was read, it becomes a new record (R::ForReading()) with one log line.
  template <JsonRecord R, class Check>
  void RecordOrNew(const char* key, R& record, Check isSound) {
    // `isSound` is a pointer to a member function without arguments, called on the record just
    // read. Once an earlier field has failed there is nothing to do, as the enclosing record will
    // be dropped.
    const JsonValue* member = Failed() ? nullptr : FindMember(in_, key);
    // A missing or null member is not damage: the record stays as constructed and nothing is
    // logged.
    if (!member || member->is_null()) return;
    std::string error;
    std::optional<R> read = FromJsonValue<R>(*member, error);
    if (read && !((*read).*isSound)()) error = "a value out of its range";
    // FromJsonValue sets an error whenever it returns nothing, so an empty error means that `read`
    // holds a sound record.
    if (error.empty()) {
      record = std::move(*read);
      return;
    }
    // The error stays local and is not copied to error_, which is what lets the enclosing record
    // go on reading.
    record = R::ForReading();
    engine::LogWarning("json", std::string("\"") + key + "\" could not be used (" + error + "); a new one is used instead");
  }

  // Static so that the free readers can use it too. It returns false so that callers can fail in
  // one return statement.
  static bool Fail(std::string& error, const char* expected) {
    error = std::string("expected ") + expected;
    return false;
  }

 private:
  // Runs `read` on the member `key` when it is present; the first failure is kept.
  template <class ReadFn>
  bool Read(const char* key, ReadFn&& read) {
    // The result is also false for a missing member, which is not a failure: error_ stays empty
    // and the field keeps its constructed value.
    if (Failed()) return false;
    const JsonValue* member = FindMember(in_, key);
    if (!member) return false;
    std::string error;
    if (!read(*member, error)) {
      // The key in front keeps error_ non-empty, which Failed() relies on. Nested records add
      // their names, giving for example: DBUpgradeItem: "Items": DBUpgradeListItem: "ItemLevel":
      // expected a whole number.
      error_ = std::string("\"") + key + "\": " + (error.empty() ? "wrong kind of value" : error);
      return false;
    }
    return true;
  }

  const JsonValue& in_;
  std::string error_;
};

}  // namespace json_form

template <class T>
void ToJsonValue(const T& record, JsonValue& out) {
  json_form::Writer writer(out);
  T::Fields(record, writer);
}

template <class T>
std::optional<T> FromJsonValue(const JsonValue& in, std::string& error) {
  if (!in.is_object()) {
    error = std::string(T::kRecordName) + ": expected a JSON object";
    return std::nullopt;
  }
  // Keys missing from the JSON keep the values set here, so ForReading() decides the defaults of
  // older or shorter texts.
  T record = T::ForReading();
  json_form::Reader reader(in);
  T::Fields(record, reader);
  if (reader.Failed()) {
    error = std::string(T::kRecordName) + ": " + reader.Error();
    return std::nullopt;
  }
  return record;
}

template <class T>
std::string ToJsonText(const T& record) {
  JsonValue value;
  ToJsonValue(record, value);
  return DumpJson(value);
}

// Logging happens here, at the outermost level, because nested failures travel up as text. Valid
// JSON that is not an object, such as null or [1], also gives nothing.
template <class T>
std::optional<T> FromJsonText(std::string_view text) {
  std::shared_ptr<JsonValue> value = ParseJson(text);
  if (!value) {
    engine::LogError("json", std::string(T::kRecordName) + ": the text is not JSON");
    return std::nullopt;
  }
  std::string error;
  std::optional<T> record = FromJsonValue<T>(*value, error);
  if (!record) engine::LogError("json", error);
  return record;
}

}  // namespace lex

// Instantiates the JSON form of one record type; use once, in the record's .cpp.
#define LEX_JSON_FORM(Type)                                                                     \
  template void ::lex::ToJsonValue<Type>(const Type&, ::lex::JsonValue&);                       \
  template std::optional<Type> lex::FromJsonValue<Type>(const ::lex::JsonValue&, std::string&); \
  template std::string lex::ToJsonText<Type>(const Type&);                                      \
  template std::optional<Type> lex::FromJsonText<Type>(std::string_view)
