// ComponentRegistry: the component kinds that scene and template files may name, each with a
// factory and the reader of its fields. The engine registers its own kinds; the game registers
// its behaviours at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class Component;
class FieldReader;

struct ComponentKind {
  std::function<std::unique_ptr<Component>()> create;
  std::function<void(Component&, FieldReader&)> read;  // may be empty: no fields
};

class ComponentRegistry {
 public:
  ComponentRegistry();  // with the engine's kinds

  void Register(const std::string& name, ComponentKind kind);
  template <class T>
  void Register(const std::string& name, std::function<void(T&, FieldReader&)> read = {}) {
    ComponentKind kind;
    kind.create = [] { return std::make_unique<T>(); };
    if (read) kind.read = [read](Component& c, FieldReader& f) { read(static_cast<T&>(c), f); };
    Register(name, std::move(kind));
  }
  const ComponentKind* Find(const std::string& name) const;

 private:
  std::unordered_map<std::string, ComponentKind> kinds_;
};

void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
