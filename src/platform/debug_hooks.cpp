/*
 * Keeps named callbacks in one process-wide map, sorted by name, which every method reaches
 * through Hooks().
 */
#include "platform/debug_hooks.h"

#include <map>

namespace platform {

namespace {
// Built on first use, so a hook can be registered even from another file's static initialiser.
std::map<std::string, DebugHook>& Hooks() {
  static std::map<std::string, DebugHook> hooks;
  return hooks;
}
}  // namespace

void DebugHooks::Register(const std::string& name, DebugHook hook) { Hooks()[name] = std::move(hook); }

void DebugHooks::Unregister(const std::string& name) { Hooks().erase(name); }

bool DebugHooks::Has(const std::string& name) { return Hooks().count(name) > 0; }

std::string DebugHooks::Call(const std::string& name, const std::vector<std::string>& arguments) {
  auto it = Hooks().find(name);
  // find adds nothing on a miss, where [] would insert an empty hook. The reply helps the script's
  // writer: no debug hook "x" (known: add, load).
  if (it == Hooks().end()) {
    std::string known;
    for (const auto& [hookName, hook] : Hooks()) known += (known.empty() ? "" : ", ") + hookName;
    return "no debug hook \"" + name + "\" (known: " + (known.empty() ? "none" : known) + ")";
  }
  DebugHook hook = it->second;  // the hook may replace itself while it runs
  return hook(arguments);
}

std::vector<std::string> DebugHooks::Names() {
  std::vector<std::string> names;
  for (const auto& [name, hook] : Hooks()) names.push_back(name);
  return names;
}

}  // namespace platform
