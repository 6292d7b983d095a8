/*
 * Parses JSON text into a value while limiting how deeply objects and arrays nest. The library's
 * parser reports what it reads to BoundedBuilder, which counts the open containers and hands each
 * report on to the library's own DOM builder. The result tells text that nests too deep from text
 * that is not valid JSON.
 */
#include "server/db/bounded_json.h"

namespace server {

namespace {

using json = nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<json>;

// Builds the value like the library's own parser, but stops at the first container that
// would go past the bound.
class BoundedBuilder {
 public:
  // false turns exceptions off in the inner builder, so a syntax error ends as a return value
  // instead of a throw.
  BoundedBuilder(json* out, size_t maxDepth) : builder_(*out, false), maxDepth_(maxDepth) {}

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return builder_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return builder_.number_unsigned(value); }
  bool number_float(json::number_float_t value, const std::string& text) { return builder_.number_float(value, text); }
  bool string(std::string& value) { return builder_.string(value); }
  bool binary(json::binary_t& value) { return builder_.binary(value); }
  bool key(std::string& value) { return builder_.key(value); }
  bool start_object(size_t size) { return Enter() && builder_.start_object(size); }
  bool start_array(size_t size) { return Enter() && builder_.start_array(size); }
  bool end_object() {
    --depth_;
    return builder_.end_object();
  }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }
  bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    syntaxError_ = true;
    return builder_.parse_error(position, token, error);
  }

  bool TooDeep() const { return tooDeep_; }
  bool SyntaxError() const { return syntaxError_; }

 private:
  // With maxDepth 2, [[1]] passes and [[[1]]] stops at the third bracket; with 0 only a plain
  // value passes. Returning false makes the parser stop at once, before the rest is read or built.
  bool Enter() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }

  DomBuilder builder_;
  size_t maxDepth_;
  size_t depth_ = 0;
  bool tooDeep_ = false;
  bool syntaxError_ = false;
};

}  // namespace

JsonProblem ParseBoundedJson(std::string_view text, size_t maxDepth, json* out) {
  *out = nullptr;
  BoundedBuilder builder(out, maxDepth);
  bool ok = json::sax_parse(text.begin(), text.end(), &builder);
  if (ok && !builder.TooDeep() && !builder.SyntaxError()) return JsonProblem::kNone;
  *out = nullptr;
  // Whatever was built before the stop is dropped above, so the caller gets null and never half a
  // value.
  return builder.TooDeep() ? JsonProblem::kTooDeep : JsonProblem::kSyntax;
}

}  // namespace server
