/*
 * Turns slash-separated text into checked key segments and back into the row-key form. ParsePath
 * splits the text and runs CheckKey on the non-empty pieces, which in turn relies on IsUtf8;
 * JoinPath and ChildPath build text, while the remaining helpers combine, compare or cut segment
 * lists. No state is shared, and bad input is reported through return values.
 */
#include "server/db/tree_path.h"

namespace server {

namespace {

// The length of the UTF-8 sequence that starts at text[i], or 0 when it is malformed.
size_t SequenceLength(const std::string& text, size_t i) {
  // Past the end this reads as 0, which fails the continuation test below, so a sequence cut short
  // counts as malformed.
  auto byte = [&](size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
  unsigned lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  unsigned second = byte(i + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second > 0x9F) return 0;  // surrogate
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second > 0x8F) return 0;  // past U+10FFFF
  return length;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    size_t length = SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string CheckKey(const std::string& key) {
  if (key.empty()) return "Invalid key: empty";
  if (key.size() > kMaxKeyBytes) return "Invalid key: longer than 768 bytes";
  if (!IsUtf8(key)) return "Invalid key: not UTF-8";
  // Unsigned, so that the bytes of multi-byte characters, 0x80 and up, do not compare as below
  // 0x20.
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
      return "Invalid key: " + key;
  }
  return "";
}

bool ParsePath(const std::string& text, Segments* out, std::string* error) {
  out->clear();
  size_t start = 0;
  // For "/a//b" the pieces are "", "a", "" and "b"; the empty ones are skipped, and start ends at
  // 6, past the size of 5.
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

// Compares whole segments, so /ab does not lie under /a; an empty prefix, the root, matches every
// path.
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
