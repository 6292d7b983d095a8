// lexicarta-server: the backend service (see docs/backend-protocol.md).
#include <iostream>
#include <string>
#include <vector>

#include "server/app/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return server::RunCommandLine(args, std::cout, std::cerr);
}
