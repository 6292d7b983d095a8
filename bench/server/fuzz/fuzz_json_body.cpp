// libFuzzer target: a JSON body written into the tree (SQLite in a scratch file) and read back
// must come back as written, less its null members; a PATCH of its members likewise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "server/db/bounded_json.h"
#include "server/db/store.h"
#include "server/db/tree_database.h"

namespace {

server::json WithoutNulls(const server::json& value) {
  if (!value.is_object() || value.empty()) return value;
  server::json out = server::json::object();
  for (const auto& [key, child] : value.items()) {
    server::json kept = WithoutNulls(child);
    if (!kept.is_null()) out[key] = kept;
  }
  return out.empty() ? server::json(nullptr) : out;
}

struct Fixture {
  std::unique_ptr<server::Store> store =
      server::OpenStore("sqlite:/tmp/lexicarta-fuzz-" + std::to_string(getpid()) + ".sqlite");
  server::TreeDatabase db{*store, {server::IndexDef{{"t"}, "k"}}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  // As the server takes a request body: parsed with the nesting bound first.
  server::json body;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (server::ParseBoundedJson(text, server::kMaxDepth + 1, &body) != server::JsonProblem::kNone) return 0;
  server::Segments path{"t", "node"};
  if (!server::CheckValue(path, body).empty()) return 0;
  fixture.db.Write({server::WriteOp{path, body}});
  if (fixture.db.Get(path) != WithoutNulls(body)) __builtin_trap();
  if (body.is_object() && !body.empty()) {
    std::vector<server::WriteOp> ops;
    for (const auto& [key, value] : body.items()) ops.push_back({{"t", "patched", key}, value});
    fixture.db.Write(ops);
    if (fixture.db.Get({"t", "patched"}) != WithoutNulls(body)) __builtin_trap();
    fixture.db.Write({server::WriteOp{{"t", "patched"}, nullptr}});
  }
  server::QuerySpec spec;
  spec.order = server::QuerySpec::Order::kChild;
  spec.child = "k";
  (void)fixture.db.Query({"t"}, spec);
  return 0;
}
