/*
 * Validates the query parameters of a read and supplies the pieces of its ordering. ParseQuerySpec
 * fills a fresh QuerySpec from the parameter map, reading bounds and limits as JSON through
 * ParsePrimitive and ParseLimit, and checks combinations once all have been seen. SortKeyOf ranks
 * a JSON value by type and content, and KeyLess orders child keys. Nothing is kept between calls.
 */
#include "server/db/tree_query.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/db/bounded_json.h"
#include "server/db/tree_path.h"

namespace server {

namespace {

const char* kNeedOrderBy = "orderBy must be defined when other query parameters are defined";

// Stores the value re-serialized, so spacing around it is dropped. An accepted null is kept as the
// text null, distinct from an unset slot.
bool ParsePrimitive(const std::string& name, const std::string& text, std::optional<std::string>* out,
                    std::string* error) {
  nlohmann::json value;
  if (ParseBoundedJson(text, 0, &value) != JsonProblem::kNone) {
    *error = "Invalid query parameter: " + name;
    return false;
  }
  *out = value.dump();
  return true;
}

bool ParseLimit(const std::string& name, const std::string& text, int* out, std::string* error) {
  nlohmann::json value;
  ParseBoundedJson(text, 0, &value);
  // The type test comes first because get would throw on a string; it also turns away -5 and 5.0.
  // The upper bound keeps the cast to int in range.
  if (!value.is_number_unsigned() || value.get<uint64_t>() < 1 || value.get<uint64_t>() > 1000000000) {
    *error = "Invalid query parameter: " + name;
    return false;
  }
  *out = static_cast<int>(value.get<uint64_t>());
  return true;
}

// Accepts just the canonical spelling, so no two keys share a number: "007", "-0" and "+5" stay
// plain text. Eleven characters are enough for -2147483648, and parsing into 64 bits leaves room
// to check the range afterwards.
std::optional<int32_t> AsInt32(const std::string& key) {
  if (key.empty() || key.size() > 11) return std::nullopt;
  if (key == "0") return 0;
  size_t digits = key[0] == '-' ? 1 : 0;
  if (digits >= key.size() || key[digits] == '0') return std::nullopt;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (ec != std::errc() || ptr != key.data() + key.size()) return std::nullopt;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

bool ParseQuerySpec(const std::map<std::string, std::string>& params, QuerySpec* spec, std::string* error) {
  *spec = QuerySpec{};
  bool anyFilter = false;
  auto it = params.find("shallow");
  if (it != params.end()) {
    if (it->second != "true" && it->second != "false") {
      *error = "Invalid query parameter: shallow";
      return false;
    }
    spec->shallow = it->second == "true";
  }
  for (const auto& [name, text] : params) {
    if (name == "orderBy") {
      nlohmann::json value;
      if (ParseBoundedJson(text, 0, &value) != JsonProblem::kNone || !value.is_string()) {
        *error = "Invalid query parameter: orderBy";
        return false;
      }
      std::string order = value.get<std::string>();
      if (order == "$key") {
        spec->order = QuerySpec::Order::kKey;
      } else if (order == "$value") {
        spec->order = QuerySpec::Order::kValue;
        spec->child = ".value";
      } else {
        Segments segments;
        std::string problem;
        // An orderBy of "/" is refused as well: with no segments JoinPath returns an empty string,
        // on which substr(1) would throw.
        if (!ParsePath(order, &segments, &problem) || segments.empty()) {
          *error = "Invalid query parameter: orderBy";
          return false;
        }
        spec->order = QuerySpec::Order::kChild;
        spec->child = JoinPath(segments).substr(1);
      }
    } else if (name == "startAt" || name == "endAt" || name == "equalTo") {
      auto& slot = name == "startAt" ? spec->startAt : name == "endAt" ? spec->endAt : spec->equalTo;
      if (!ParsePrimitive(name, text, &slot, error)) return false;
      anyFilter = true;
    } else if (name == "limitToFirst" || name == "limitToLast") {
      if (!ParseLimit(name, text, name == "limitToFirst" ? &spec->limitFirst : &spec->limitLast, error)) return false;
      anyFilter = true;
    }
  }
  // Combinations wait until after the loop because the map yields names in sorted order, so endAt
  // is seen before orderBy.
  if (spec->shallow && (anyFilter || spec->order != QuerySpec::Order::kNone)) {
    *error = "shallow cannot be combined with other query parameters";
    return false;
  }
  if (anyFilter && spec->order == QuerySpec::Order::kNone) {
    *error = kNeedOrderBy;
    return false;
  }
  if (spec->limitFirst > 0 && spec->limitLast > 0) {
    *error = "Invalid query parameter: limitToFirst and limitToLast cannot both be set";
    return false;
  }
  if (spec->equalTo && (spec->startAt || spec->endAt)) {
    *error = "Invalid query parameter: equalTo cannot be combined with startAt or endAt";
    return false;
  }
  return true;
}

// False ranks 1 and true 2, so booleans need no further content; arrays and objects share rank 5
// and leave their order to the key.
SortKey SortKeyOf(const nlohmann::json& value) {
  SortKey key;
  if (value.is_null()) {
    key.type = 0;
  } else if (value.is_boolean()) {
    key.type = value.get<bool>() ? 2 : 1;
  } else if (value.is_number()) {
    key.type = 3;
    key.num = value.get<double>();
  } else if (value.is_string()) {
    key.type = 4;
    key.str = value.get<std::string>();
  } else {
    key.type = 5;
  }
  return key;
}

bool KeyLess(const std::string& a, const std::string& b) {
  auto ia = AsInt32(a);
  auto ib = AsInt32(b);
  // By number "2" comes before "10"; bytewise it would come after. When just one key is an
  // integer, it goes first.
  if (ia && ib) return *ia < *ib;
  if (ia || ib) return ia.has_value();
  return a < b;
}

}  // namespace server
