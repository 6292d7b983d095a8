// lexicarta: the game on the desktop (see `lexicarta --help`).
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/desktop_app.h"

// Bad arguments and the help request are answered before the application object exists. Clearing
// data takes the place of a run, and it is told whether standard input is a terminal or, for
// example, a pipe.
int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  auto options = desktop::ParseCommandLine(arguments, error);
  if (!options) {
    std::cerr << "lexicarta: " << error << "\n" << desktop::UsageText();
    return desktop::kExitBadStart;
  }
  if (options->help) {
    std::cout << desktop::UsageText();
    return desktop::kExitOk;
  }
  desktop::DesktopApp app(*options);
  if (options->clearData) return app.ClearData(std::cin, isatty(STDIN_FILENO) != 0);
  return app.Run();
}
