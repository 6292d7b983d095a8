// lexicarta-editor: the authoring command line for levels, catalogues and content bundles.
#include <iostream>
#include <string>
#include <vector>

#include "tools/level_editor/editor_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  return lex::editor::RunEditor(words, std::cout, std::cerr);
}
