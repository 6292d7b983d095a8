/*
 * Has the current runtime's loader build objects from the template's data, then moves them into
 * the runtime; an invalid template or failed build gives nullptr.
 */
#include "engine/template.h"

#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"

namespace engine {

SceneObject* Instantiate(const Template& source, SceneObject* parent) {
  Runtime* runtime = Runtime::Current();
  if (!runtime || !source) return nullptr;
  auto built = runtime->Scenes().Loader().BuildTemplate(*source.Data());
  return built ? runtime->AddObject(std::move(built), parent) : nullptr;
}

}  // namespace engine
