// Scenes: loading a scene file replaces the objects of the scenes loaded before, except those
// marked to survive scene loads. A load can run over several frames with its progress shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene_loader.h"

namespace engine {

class Runtime;

// A running scene load: progress goes to 0.9 while the scene is built, and the load is done
// once the new scene has replaced the old one.
struct SceneLoad {
  std::string name;
  float progress = 0;
  bool isDone = false;
  std::string error;  // set when the scene could not be built; the old scene stays
};

class SceneManager {
 public:
  explicit SceneManager(Runtime& runtime) : runtime_(runtime), loader_(runtime) {}

  SceneLoader& Loader() { return loader_; }
  // Names of scene files in build order (from scenes/scenes.json); index 0 is the first scene.
  std::vector<std::string> BuildOrder() const;

  // Replaces the current scene at once; false (old scene kept) and a log line on error.
  bool LoadScene(const std::string& name);
  std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  const std::string& ActiveScene() const { return active_; }

  // Advances running loads (called once per frame by the runtime).
  void Update();

 private:
  void Activate(const std::string& name, std::vector<std::unique_ptr<SceneObject>> objects);

  struct Running {
    std::shared_ptr<SceneLoad> load;
    int stage = 0;
    std::vector<std::unique_ptr<SceneObject>> objects;
  };
  Runtime& runtime_;
  SceneLoader loader_;
  std::vector<Running> running_;
  std::string active_;
};

}  // namespace engine
