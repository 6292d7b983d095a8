// Debug hooks: named actions that game code registers (load a level, add coins ...) and that
// scripts run with `call NAME ARGS...` in debug mode. A hook answers an error text, or nothing
// when it worked.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

using DebugHook = std::function<std::string(const std::vector<std::string>& arguments)>;

class DebugHooks {
 public:
  // Adds or replaces the hook of that name.
  static void Register(const std::string& name, DebugHook hook);
  static void Unregister(const std::string& name);
  static bool Has(const std::string& name);
  // Runs the hook; an error text when it failed or no hook has that name.
  static std::string Call(const std::string& name, const std::vector<std::string>& arguments);
  static std::vector<std::string> Names();
};

}  // namespace platform
