/*
 * Swaps the contents of the scene tree for those of another scene, at once or over several frames.
 * Both ways build the new objects detached through the loader and then call Activate, so a scene
 * that fails to build leaves the old one in place. Asynchronous loads wait in running_ and move on
 * only when Update is called.
 */
#include "engine/scene_manager.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace engine {

std::vector<std::string> SceneManager::BuildOrder() const {
  std::vector<std::string> names;
  auto text = runtime_.Assets().ReadText("scenes/scenes.json");
  if (!text) return names;
  // Parsing without exceptions: bad JSON gives a value that is not an object, and so an empty
  // list.
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_object() && json.contains("scenes") && json["scenes"].is_array())
    for (auto& name : json["scenes"])
      if (name.is_string()) names.push_back(name.get<std::string>());
  return names;
}

void SceneManager::Activate(const std::string& name, std::vector<std::unique_ptr<SceneObject>> objects) {
  SceneObject& root = runtime_.Root();
  // Children() returns a copy of the list, so the loop does not depend on changes to the tree.
  for (SceneObject* top : root.Children())
    if (!top->SurvivesSceneLoad()) runtime_.Destroy(top);
  // Destroy only marks objects. Flushing here removes the old ones before the new ones are added
  // and woken.
  runtime_.FlushDestroyed();
  for (auto& object : objects) runtime_.AddObject(std::move(object));
  active_ = name;
}

bool SceneManager::LoadScene(const std::string& name) {
  std::string error;
  auto objects = loader_.BuildScene(name, &error);
  // The error text decides, not the list, because a scene with no objects is valid.
  if (!error.empty()) {
    LogError("scene", error);
    return false;
  }
  Activate(name, std::move(objects));
  return true;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  auto load = std::make_shared<SceneLoad>();
  load->name = name;
  running_.push_back(Running{load, 0, {}});
  return load;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int buildIndex) {
  auto order = BuildOrder();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) {
    // A bad index still gives a load object, already done and with its error set, so callers need
    // no null check.
    auto load = std::make_shared<SceneLoad>();
    load->error = "no scene with build index " + std::to_string(buildIndex);
    load->isDone = true;
    LogError("scene", load->error);
    return load;
  }
  return LoadSceneAsync(order[buildIndex]);
}

// A good load takes three calls: progress 0.3, then 0.9 with the objects built, then 1 after the
// swap. A failed one is done at the second call, with progress left at 0.9 and `error` set.
void SceneManager::Update() {
  // One stage per frame: read and build, then hand over, so a loading screen can draw between.
  for (auto& running : running_) {
    SceneLoad& load = *running.load;
    if (running.stage == 0) {
      load.progress = 0.3f;
      running.stage = 1;
    } else if (running.stage == 1) {
      std::string error;
      running.objects = loader_.BuildScene(load.name, &error);
      if (!error.empty()) {
        load.error = error;
        load.isDone = true;
        LogError("scene", error);
      }
      load.progress = 0.9f;
      running.stage = 2;
    } else if (!load.isDone) {
      Activate(load.name, std::move(running.objects));
      load.progress = 1;
      load.isDone = true;
    }
  }
  std::erase_if(running_, [](const Running& r) { return r.load->isDone; });
}

}  // namespace engine
