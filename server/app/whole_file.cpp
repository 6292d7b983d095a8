/*
 * Copies a file's bytes unchanged, in binary mode, into a string; an empty file gives an empty
 * string and true.
 */
#include "server/app/whole_file.h"

#include <fstream>
#include <sstream>

namespace server {

bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  *out = text.str();
  return true;
}

}  // namespace server
