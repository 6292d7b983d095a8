// Building object trees from scene and template files (format: docs/scene-format.md).
//
// A file is parsed and its whole tree built detached from the scene, with every component kind,
// field, picture, template and object reference checked. Only a tree built without error is
// handed over, so a bad file gives one message naming the file and the place in it, and no
// half-built scene.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/template.h"

namespace engine {

class Runtime;
class SceneObject;

struct TemplateData;

// The state of one file being built: its errors and the references still to resolve.
class LoadContext {
 public:
  LoadContext(Runtime& runtime, std::string file) : runtime_(runtime), file_(std::move(file)) {}
  Runtime& GetRuntime() { return runtime_; }
  void Error(const std::string& place, const std::string& message);
  bool Failed() const { return !error_.empty(); }
  const std::string& ErrorMessage() const { return error_; }
  void Defer(std::function<void(SceneObject& root)> resolve) { deferred_.push_back(std::move(resolve)); }
  void ResolveAll(SceneObject& root);
  // Resolves a path of this file: "" or "." is the file's root.
  SceneObject* FindInFile(SceneObject& root, const std::string& path) const;

 private:
  Runtime& runtime_;
  std::string file_;
  std::string error_;
  std::vector<std::function<void(SceneObject&)>> deferred_;
};

class SceneLoader {
 public:
  explicit SceneLoader(Runtime& runtime) : runtime_(runtime) {}

  // A template by path under prefabs/ ("dialogs/general_dialog"); invalid and `error` set when
  // the file is missing or does not build.
  Template GetTemplate(const std::string& path, std::string* error);
  // The top objects of scenes/<name>.json, built detached; empty and `error` set on failure.
  std::vector<std::unique_ptr<SceneObject>> BuildScene(const std::string& name, std::string* error);
  // A copy of a valid template.
  std::unique_ptr<SceneObject> BuildTemplate(const TemplateData& data);

 private:
  std::unique_ptr<SceneObject> BuildObject(LoadContext& context, const nlohmann::ordered_json& node,
                                           const std::string& place);
  void ApplyPlacement(LoadContext& context, SceneObject& object, const nlohmann::ordered_json& node,
                      const std::string& place);
  void AddComponents(LoadContext& context, SceneObject& object, const nlohmann::ordered_json& list,
                     const std::string& place);

  Runtime& runtime_;
  std::map<std::string, std::shared_ptr<const TemplateData>> templates_;
  std::set<std::string> loading_;  // templates being loaded, to catch a template that holds itself
};

}  // namespace engine
