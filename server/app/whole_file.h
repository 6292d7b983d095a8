// Reading a whole file into memory: settings, rules, seeds and operator uploads are small
// enough to take at once.
#pragma once

#include <string>

namespace server {

// False when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* out);

}  // namespace server
