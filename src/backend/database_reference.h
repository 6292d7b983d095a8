// DatabaseReference: a location in the cloud JSON tree database, the service's address and a
// path of keys below its root ("Users/Jq8").
#pragma once

#include <string>
#include <string_view>

namespace lex {

class DatabaseReference {
 public:
  explicit DatabaseReference(std::string baseUrl, std::string path = "");

  // `childPath` may name several levels at once ("LevelLeaderboard/12").
  DatabaseReference Child(std::string_view childPath) const;
  const std::string& BaseUrl() const { return baseUrl_; }
  const std::string& Path() const { return path_; }
  // The last key of the path (empty at the root).
  std::string Key() const;
  // The node's address: base, the path with every key percent-encoded, ".json".
  std::string Url() const;

 private:
  std::string baseUrl_;
  std::string path_;
};

// Percent-encodes everything but unreserved characters (letters, digits, "-._~").
std::string EncodeUrlComponent(std::string_view text);

}  // namespace lex
