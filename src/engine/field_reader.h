// FieldReader: reads one component's fields out of a scene or template file. Typed getters
// give a fallback when a field is absent and record an error (with the place in the file) when
// it has the wrong type, names a missing picture or template, or is not a field of the kind.
// Object references are resolved after the whole file is built.
#pragma once

#include <functional>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/sprite.h"
#include "engine/template.h"

namespace engine {

class LoadContext;

class FieldReader {
 public:
  FieldReader(LoadContext& context, const nlohmann::ordered_json& fields, std::string place);

  bool Has(const char* field) const;
  float Float(const char* field, float fallback);
  int Int(const char* field, int fallback);
  bool Bool(const char* field, bool fallback);
  std::string String(const char* field, const std::string& fallback = "");
  std::vector<std::string> Strings(const char* field);
  Vec2 Vector2(const char* field, Vec2 fallback);
  Vec3 Vector3(const char* field, Vec3 fallback);
  Color ColorValue(const char* field, Color fallback);
  // One of `names`, as its index; the fallback when absent.
  int Enum(const char* field, std::initializer_list<const char*> names, int fallback);
  Sprite SpriteField(const char* field);
  std::vector<Sprite> Sprites(const char* field);
  Template TemplateField(const char* field);
  std::vector<Template> Templates(const char* field);
  // A path to an object of this file; `assign` runs once every object exists.
  void Object(const char* field, std::function<void(SceneObject*)> assign);
  void Objects(const char* field, std::function<void(std::vector<SceneObject*>)> assign);
  template <class T>
  void ComponentRef(const char* field, Ref<T>& out) {
    LoadContext* context = &context_;
    std::string at = At(field);
    Object(field, [&out, context, at](SceneObject* o) {
      T* found = o->GetComponent<T>();
      if (!found) ReportMissingComponent(*context, at);
      out = found;
    });
  }
  // The raw value, for fields with a structure of their own (animator states).
  const nlohmann::ordered_json* Raw(const char* field);

  void Error(const std::string& message);
  // Every field of the file that no getter asked for (typos, fields of another kind).
  std::vector<std::string> Unread() const;
  const std::string& Place() const { return place_; }

 private:
  static void ReportMissingComponent(LoadContext& context, const std::string& at);
  const nlohmann::ordered_json* Field(const char* field);
  std::string At(const char* field) const { return place_ + "/" + field; }

  LoadContext& context_;
  const nlohmann::ordered_json& fields_;
  std::string place_;
  std::set<std::string> read_;
};

}  // namespace engine
