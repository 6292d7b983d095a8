// Template: a validated object tree from a template file (content/prefabs/<path>.json), ready to
// be copied into the scene any number of times with Instantiate.
#pragma once

#include <memory>
#include <string>

namespace engine {

struct TemplateData;
class SceneObject;

class Template {
 public:
  Template() = default;
  explicit Template(std::shared_ptr<const TemplateData> data) : data_(std::move(data)) {}
  bool IsValid() const { return data_ != nullptr; }
  explicit operator bool() const { return IsValid(); }
  const std::string& Path() const;
  const TemplateData* Data() const { return data_.get(); }

 private:
  std::shared_ptr<const TemplateData> data_;
};

// A fresh copy of `source` under `parent` (the runtime's root when null), keeping the template's
// local placement, awake and active as the template says; nullptr without a runtime.
SceneObject* Instantiate(const Template& source, SceneObject* parent = nullptr);

}  // namespace engine
