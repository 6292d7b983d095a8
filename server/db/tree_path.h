// Paths of the JSON tree: parsing and checking of URL paths and keys, and the text form used as
// the row key in the stores ("" for the root, "/Users/u1/Coins" below it).
#pragma once

#include <string>
#include <vector>

namespace server {

using Segments = std::vector<std::string>;

constexpr size_t kMaxKeyBytes = 768;
constexpr size_t kMaxDepth = 32;

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF): only such text can be a key, a name or a JSON string.
bool IsUtf8(const std::string& text);
// An empty string when `key` is a valid child key, otherwise why not.
std::string CheckKey(const std::string& key);
// Splits "a/b/c" (slashes at either end and doubled slashes ignored) and checks every key.
bool ParsePath(const std::string& text, Segments* out, std::string* error);
std::string JoinPath(const Segments& segments);  // "/a/b", "" for the root
std::string ChildPath(const std::string& path, const std::string& key);
Segments Concat(const Segments& a, const Segments& b);
bool IsPrefix(const Segments& prefix, const Segments& path);
Segments Tail(const Segments& path, size_t from);

}  // namespace server
