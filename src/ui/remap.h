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

}  // namespace lex
