/*
 * Builds locations in the tree as immutable values: Child returns a new reference and leaves the
 * old one unchanged. Trailing slashes are cut from the base address, so Url can add exactly one.
 */
#include "backend/database_reference.h"

#include "platform/web_requests.h"

namespace lex {

DatabaseReference::DatabaseReference(std::string baseUrl, std::string path)
    : baseUrl_(std::move(baseUrl)), path_(std::move(path)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

DatabaseReference DatabaseReference::Child(std::string_view childPath) const {
  std::string path = path_;
  std::size_t start = 0;
  // Empty segments are skipped, so "/LevelLeaderboard//12/" adds "LevelLeaderboard/12" and an
  // empty childPath gives the same node.
  while (start <= childPath.size()) {
    std::size_t end = childPath.find('/', start);
    if (end == std::string_view::npos) end = childPath.size();
    if (end > start) {
      if (!path.empty()) path += '/';
      path += childPath.substr(start, end - start);
    }
    start = end + 1;
  }
  return DatabaseReference(baseUrl_, std::move(path));
}

std::string DatabaseReference::Key() const {
  std::size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

// Keys are encoded one by one so the slashes between them survive; the root gives the base
// followed by "/.json".
std::string DatabaseReference::Url() const {
  std::string url = baseUrl_ + "/";
  std::size_t start = 0;
  while (start < path_.size()) {
    std::size_t end = path_.find('/', start);
    if (end == std::string::npos) end = path_.size();
    if (start > 0) url += '/';
    url += EncodeUrlComponent(std::string_view(path_).substr(start, end - start));
    start = end + 1;
  }
  return url + ".json";
}

std::string EncodeUrlComponent(std::string_view text) { return platform::EncodeUrlComponent(text); }

}  // namespace lex
