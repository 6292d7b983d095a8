/*
 * Brings the game up in three steps: content folders, component kinds, first scene. The first
 * failure ends it with false. The kinds must be registered before the scene loads, because scene
 * files refer to them by name.
 */
#include "app/game_app.h"

#include "app/game_components.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"

namespace lex {

bool StartGame(engine::Runtime& runtime, const GameStartOptions& options, std::string* error) {
  for (const std::string& folder : options.contentFolders)
    if (!runtime.Assets().AddRoot(folder, error)) return false;
  RegisterGameComponents(runtime.Registry());
  std::string scene = options.firstScene;
  // Without a scene named in the options, the first entry of the build order is used; an empty
  // order is an error, as there is nothing to start with.
  if (scene.empty()) {
    auto order = runtime.Scenes().BuildOrder();
    if (order.empty()) {
      if (error) *error = "scenes/scenes.json lists no scenes";
      return false;
    }
    scene = order.front();
  }
  if (!runtime.Scenes().LoadScene(scene)) {
    if (error) *error = "the scene \"" + scene + "\" did not load (see the log)";
    return false;
  }
  return true;
}

}  // namespace lex
