// Query parameters of a database read (ordering, range, limit, shallow) and the value ordering
// they follow: null, false, true, numbers, strings, objects; ties by key.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "server/db/store.h"

namespace server {

struct QuerySpec {
  enum class Order { kNone, kChild, kKey, kValue };
  Order order = Order::kNone;
  std::string child;  // "a/b" for kChild, ".value" for kValue
  std::optional<std::string> startAt, endAt, equalTo;  // JSON texts of primitives
  int limitFirst = -1;
  int limitLast = -1;
  bool shallow = false;

  bool IsQuery() const { return order != Order::kNone; }
};

// Reads the query parameters of a request; false with *error (the 400 message) when invalid.
// Parameters that are not query parameters (auth, print, ...) are ignored.
bool ParseQuerySpec(const std::map<std::string, std::string>& params, QuerySpec* spec, std::string* error);

SortKey SortKeyOf(const nlohmann::json& value);
// Order of "$key": keys that are 32-bit integers first, numerically, then the rest bytewise.
bool KeyLess(const std::string& a, const std::string& b);

}  // namespace server
