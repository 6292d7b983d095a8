// JSON text from outside (request bodies, query values, rules files) parsed with a bound on how
// deeply it nests, checked while the parse runs, so no tree deeper than the bound is ever
// built. Every later copy, walk and dump of the value recurses at most that deep.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace server {

enum class JsonProblem { kNone, kSyntax, kTooDeep };

// Parses `text` into *out. Objects and arrays may nest `maxDepth` levels (a scalar is level 0,
// `[1]` level 1). On a problem *out is left null.
JsonProblem ParseBoundedJson(std::string_view text, size_t maxDepth, nlohmann::json* out);

}  // namespace server
