// libFuzzer target: database paths and query strings as they come off a request line.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "server/db/tree_path.h"
#include "server/db/tree_query.h"
#include "server/http/http_message.h"
#include "server/rules/access_rules.h"

// Splits the input at the first '?' and tests the halves apart: a path that parses must come out
// the same after joining and parsing again, and a query that yields a spec must convert to JSON
// that can be dumped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t qmark = text.find('?');
  // Without a '?', qmark is npos, so the whole input is the path.
  std::string path = text.substr(0, qmark);
  server::Segments segments;
  std::string error;
  if (server::ParsePath(server::UrlDecode(path, false), &segments, &error)) {
    std::string joined = server::JoinPath(segments);
    server::Segments again;
    if (!server::ParsePath(joined, &again, &error) || again != segments) __builtin_trap();  // paths survive a round trip
  }
  if (qmark != std::string::npos) {
    auto params = server::ParseQueryString(text.substr(qmark + 1));
    server::QuerySpec spec;
    if (server::ParseQuerySpec(params, &spec, &error)) (void)server::RuleQueryObject(spec).dump();
  }
  return 0;
}
