// Where things are in a JSON text, for messages an operator can act on: the line and column
// of a byte offset, and the offset of the value reached by a path of object keys.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace server {

struct TextPosition {
  size_t line = 1;    // from 1
  size_t column = 1;  // from 1, in bytes
};

TextPosition PositionOf(const std::string& text, size_t offset);
// The offset of the first character of the value at `keys` (objects only); false when the text
// holds no such value or is not well-formed up to it.
bool FindValue(const std::string& text, const std::vector<std::string>& keys, size_t* offset);

}  // namespace server
