#include "server/db/tree_path.h"

namespace server {

std::string CheckKey(const std::string& key) {
  if (key.empty()) return "Invalid key: empty";
  if (key.size() > kMaxKeyBytes) return "Invalid key: longer than 768 bytes";
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
      return "Invalid key: " + key;
  }
  return "";
}

bool ParsePath(const std::string& text, Segments* out, std::string* error) {
  out->clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      std::string key = text.substr(start, end - start);
      std::string problem = CheckKey(key);
      if (!problem.empty()) {
        *error = problem;
        return false;
      }
      out->push_back(std::move(key));
    }
    start = end + 1;
  }
  if (out->size() > kMaxDepth) {
    *error = "Data too deep";
    return false;
  }
  return true;
}

std::string JoinPath(const Segments& segments) {
  std::string out;
  for (const auto& s : segments) {
    out += '/';
    out += s;
  }
  return out;
}

std::string ChildPath(const std::string& path, const std::string& key) { return path + "/" + key; }

Segments Concat(const Segments& a, const Segments& b) {
  Segments out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

bool IsPrefix(const Segments& prefix, const Segments& path) {
  if (prefix.size() > path.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != path[i]) return false;
  return true;
}

Segments Tail(const Segments& path, size_t from) {
  return from >= path.size() ? Segments{} : Segments(path.begin() + static_cast<long>(from), path.end());
}

}  // namespace server
