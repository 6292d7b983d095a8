// Following object references into a copied subtree (for components that are copied whole).
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene_object.h"

namespace lex {

inline engine::Ref<engine::SceneObject> Remapped(const engine::Ref<engine::SceneObject>& ref,
                                                 const engine::ObjectMap& map) {
  if (!ref) return ref;
  auto it = map.find(ref.get());
  return it == map.end() ? ref : engine::Ref<engine::SceneObject>(it->second);
}

// The same kind of component on the copy of the object that holds it.
template <class T>
engine::Ref<T> Remapped(const engine::Ref<T>& ref, const engine::ObjectMap& map) {
  if (!ref || !ref->Object()) return ref;
  auto it = map.find(ref->Object());
  return it == map.end() ? ref : engine::Ref<T>(it->second->template GetComponent<T>());
}

}  // namespace lex
