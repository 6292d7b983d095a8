// The console's files (pages, script, style, and the vendored charting library with its licence),
// built into the server so that the console needs nothing from outside it.
#pragma once

#include <cstddef>
#include <string>

namespace server::console {

struct Asset {
  const char* name;
  const char* contentType;
  const unsigned char* data;
  size_t size;
};

// Nothing for an unknown name.
const Asset* FindAsset(const std::string& name);

}  // namespace server::console
