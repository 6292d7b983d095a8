// The common base of the game's scene components, and the single-instance pattern every
// long-lived component follows.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace lex {

class GameBehaviour : public engine::Behaviour {
 public:
  // Writes its argument to the debug log.
  static void Debugy(std::string_view message);
};

// One instance per process, reached as `T::instance`. The first copy to wake becomes the
// instance; a later copy destroys its own scene object. Either way the object survives scene
// loads. Call RegisterInstance first thing in Awake.
template <class T>
class SingleInstance {
 public:
  static inline engine::Ref<T> instance;

 protected:
  // False when this copy was a duplicate and is going away.
  bool RegisterInstance(T* self) {
    engine::SceneObject* object = self->Object();
    object->SetSurvivesSceneLoad();
    if (!instance) {
      instance = self;
      return true;
    }
    if (instance.get() != self) {
      if (engine::Runtime* runtime = object->OwnerRuntime()) runtime->Destroy(object);
      return false;
    }
    return true;
  }
};

}  // namespace lex
