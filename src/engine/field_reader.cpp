/*
 * Turns the JSON fields of one component into typed values. The getters look their field up
 * through Field, which notes the name, so Unread gives a true answer only after the component has
 * asked for all it knows. A bad value is recorded in the LoadContext under place/field and a
 * fallback or empty result is returned, so one load can collect several mistakes. Object and
 * Objects return nothing at once: they queue a callback that the context runs later with the root
 * of the built file.
 */
#include "engine/field_reader.h"

#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"

namespace engine {

using Json = nlohmann::ordered_json;

// The context and the JSON are held by reference, so both must outlive the reader; only the place
// string is its own.
FieldReader::FieldReader(LoadContext& context, const Json& fields, std::string place)
    : context_(context), fields_(fields), place_(std::move(place)) {}

// The name is noted before the lookup, so a field that is absent or has the wrong type still
// counts as asked for. The pointer leads into the caller's JSON and lives no longer than it does.
const Json* FieldReader::Field(const char* field) {
  read_.insert(field);
  if (!fields_.is_object()) return nullptr;
  auto it = fields_.find(field);
  return it == fields_.end() ? nullptr : &*it;
}

// Does not mark the field as read: a field that is only tested with Has still turns up in Unread.
bool FieldReader::Has(const char* field) const { return fields_.is_object() && fields_.contains(field); }

const Json* FieldReader::Raw(const char* field) { return Field(field); }

void FieldReader::Error(const std::string& message) { context_.Error(place_, message); }

void FieldReader::ReportMissingComponent(LoadContext& context, const std::string& at) {
  context.Error(at, "the object has no component of that kind");
}

// Compares the keys of the file with the names noted by Field. Fields that are not a JSON object
// give an empty list here, as they have no keys to compare.
std::vector<std::string> FieldReader::Unread() const {
  std::vector<std::string> unread;
  if (!fields_.is_object()) return unread;
  for (auto& [key, value] : fields_.items())
    if (!read_.count(key)) unread.push_back(key);
  return unread;
}

float FieldReader::Float(const char* field, float fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  if (!v->is_number()) {
    context_.Error(At(field), "expected a number");
    return fallback;
  }
  return v->get<float>();
}

// The test is on how the number is written: 3 passes, while 3.0 is a floating-point value in JSON
// and is reported.
int FieldReader::Int(const char* field, int fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  if (!v->is_number_integer()) {
    context_.Error(At(field), "expected a whole number");
    return fallback;
  }
  return v->get<int>();
}

bool FieldReader::Bool(const char* field, bool fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  if (!v->is_boolean()) {
    context_.Error(At(field), "expected true or false");
    return fallback;
  }
  return v->get<bool>();
}

std::string FieldReader::String(const char* field, const std::string& fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  if (!v->is_string()) {
    context_.Error(At(field), "expected a string");
    return fallback;
  }
  return v->get<std::string>();
}

// All or nothing: one entry that is not a string drops the whole list, so a caller never gets a
// shortened list with shifted positions. An absent field also gives an empty list, but without an
// error.
std::vector<std::string> FieldReader::Strings(const char* field) {
  std::vector<std::string> out;
  const Json* v = Field(field);
  if (!v) return out;
  if (!v->is_array()) {
    context_.Error(At(field), "expected a list of strings");
    return out;
  }
  for (size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_string()) {
      // The index is added to the place, so a bad third entry of "names" is reported at
      // ".../names/2".
      context_.Error(At(field) + "/" + std::to_string(i), "expected a string");
      return {};
    }
    out.push_back((*v)[i].get<std::string>());
  }
  return out;
}

Vec2 FieldReader::Vector2(const char* field, Vec2 fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
    context_.Error(At(field), "expected [x, y]");
    return fallback;
  }
  return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

Vec3 FieldReader::Vector3(const char* field, Vec3 fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  // Two numbers are enough and leave z at 0: [3, 4] gives (3, 4, 0). The fallback's z is not mixed
  // in.
  bool ok = v->is_array() && (v->size() == 2 || v->size() == 3);
  for (size_t i = 0; ok && i < v->size(); ++i) ok = (*v)[i].is_number();
  if (!ok) {
    context_.Error(At(field), "expected [x, y] or [x, y, z]");
    return fallback;
  }
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() == 3 ? (*v)[2].get<float>() : 0.0f};
}

Color FieldReader::ColorValue(const char* field, Color fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  Color c;
  // ParseHtmlColor fills c, which is returned only when the parse succeeds, so a failed parse
  // cannot leak a half-set colour.
  if (!v->is_string() || !ParseHtmlColor(v->get<std::string>(), c)) {
    context_.Error(At(field), "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return fallback;
  }
  return c;
}

// The index is the position in names, so callers that cast it to an enum must list the names in
// the order of the enum's values. With names {"Left", "Right"}, "Right" gives 1. The match is
// exact, including case.
int FieldReader::Enum(const char* field, std::initializer_list<const char*> names, int fallback) {
  const Json* v = Field(field);
  if (!v) return fallback;
  if (v->is_string()) {
    int index = 0;
    for (const char* name : names) {
      if (v->get<std::string>() == name) return index;
      ++index;
    }
  }
  // Reached by an unknown name and by a value that is not a string, so both errors list the
  // choices.
  std::string choices;
  for (const char* name : names) choices += std::string(choices.empty() ? "" : ", ") + name;
  context_.Error(At(field), "expected one of " + choices);
  return fallback;
}

Sprite FieldReader::SpriteField(const char* field) {
  const Json* v = Field(field);
  // An explicit null means no picture and is no error, just like an absent field.
  if (!v || v->is_null()) return nullptr;
  if (!v->is_string()) {
    context_.Error(At(field), "a picture is named by its key");
    return nullptr;
  }
  Sprite sprite = context_.GetRuntime().Assets().GetSprite(v->get<std::string>());
  if (!sprite) context_.Error(At(field), "no picture \"" + v->get<std::string>() + "\"");
  return sprite;
}

std::vector<Sprite> FieldReader::Sprites(const char* field) {
  std::vector<Sprite> out;
  for (const std::string& key : Strings(field)) {
    Sprite sprite = context_.GetRuntime().Assets().GetSprite(key);
    if (!sprite) context_.Error(At(field), "no picture \"" + key + "\"");
    // A missing picture is reported but its null entry stays in the list, so later pictures keep
    // their index.
    out.push_back(sprite);
  }
  return out;
}

Template FieldReader::TemplateField(const char* field) {
  const Json* v = Field(field);
  if (!v || v->is_null()) return {};
  if (!v->is_string()) {
    context_.Error(At(field), "a template is named by its path");
    return {};
  }
  std::string error;
  Template t = context_.GetRuntime().Scenes().Loader().GetTemplate(v->get<std::string>(), &error);
  if (!t) context_.Error(At(field), error);
  return t;
}

// Unlike Sprites, one template that fails to load empties the whole list.
std::vector<Template> FieldReader::Templates(const char* field) {
  std::vector<Template> out;
  for (const std::string& path : Strings(field)) {
    std::string error;
    Template t = context_.GetRuntime().Scenes().Loader().GetTemplate(path, &error);
    if (!t) {
      context_.Error(At(field), error);
      return {};
    }
    out.push_back(t);
  }
  return out;
}

// The path cannot be looked up yet, because the object it names may come later in the file. When
// the field is absent, null or wrong, assign is never called and its target keeps its value.
void FieldReader::Object(const char* field, std::function<void(SceneObject*)> assign) {
  const Json* v = Field(field);
  if (!v || v->is_null()) return;
  if (!v->is_string()) {
    context_.Error(At(field), "an object is named by its path");
    return;
  }
  std::string path = v->get<std::string>();
  std::string at = At(field);
  // The callback captures the context pointer and copies of the strings, not this, so it can run
  // after the reader is gone.
  LoadContext* context = &context_;
  context_.Defer([context, path, at, assign = std::move(assign)](SceneObject& root) {
    SceneObject* found = context->FindInFile(root, path);
    if (!found) context->Error(at, "no object at \"" + path + "\"");
    else assign(found);
  });
}

void FieldReader::Objects(const char* field, std::function<void(std::vector<SceneObject*>)> assign) {
  // Strings comes before the Has test because it is what marks the field as read. Has then
  // separates an absent field, which leaves the target alone, from an empty list, which assigns an
  // empty vector.
  std::vector<std::string> paths = Strings(field);
  if (!Has(field)) return;
  std::string at = At(field);
  LoadContext* context = &context_;
  context_.Defer([context, paths, at, assign = std::move(assign)](SceneObject& root) {
    std::vector<SceneObject*> found;
    for (const std::string& path : paths) {
      SceneObject* o = context->FindInFile(root, path);
      if (!o) {
        // One unknown path cancels the assignment, so the target never receives a partial list.
        context->Error(at, "no object at \"" + path + "\"");
        return;
      }
      found.push_back(o);
    }
    assign(found);
  });
}

}  // namespace engine
