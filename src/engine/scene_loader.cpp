/*
 * Builds detached object trees from JSON scene and template files. BuildScene and GetTemplate
 * parse a file, then BuildObject recurses through its nodes, using ApplyPlacement and
 * AddComponents for the parts of each object. A LoadContext goes along, keeps the first error and
 * collects references that can be resolved only once the whole tree stands, so ResolveAll must
 * come after building. A template inside a file goes back through GetTemplate and BuildTemplate
 * with a context of its own. Nothing wakes here, because the trees have no runtime until they are
 * added to the scene.
 */
#include "engine/scene_loader.h"

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace engine {

using Json = nlohmann::ordered_json;

// A checked template is kept as parsed JSON, not as a built tree. Each copy is built afresh from
// `root`, so copies share no objects.
struct TemplateData {
  std::string path;
  Json root;
};

const std::string& Template::Path() const {
  // A static empty string, so that an invalid template can also return a reference that stays
  // valid.
  static const std::string none;
  return data_ ? data_->path : none;
}

namespace {

// "line L, column C" of a byte offset in `text`.
std::string LineAndColumn(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// On failure `out` must not be used, and `error`, when given, names the file.
bool ParseFile(Runtime& runtime, const std::string& relative, Json& out, std::string* error) {
  auto text = runtime.Assets().ReadText(relative);
  if (!text) {
    if (error) *error = relative + ": file not found in the content folders";
    return false;
  }
  try {
    out = Json::parse(*text);
  } catch (const Json::parse_error& e) {
    // The parser counts bytes from 1 and uses 0 for no position, while LineAndColumn takes an
    // offset from 0, hence the guarded subtraction.
    if (error) *error = relative + ": " + LineAndColumn(*text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON";
    return false;
  }
  return true;
}

// The keys an object node may have. BuildObject reports any other key as an error, so a field
// newly read there or in ApplyPlacement must be listed here too, or files using it fail to load.
const std::set<std::string> kObjectKeys = {"name", "active", "tag", "rect", "position", "scale", "rotation",
                                           "components", "children", "template", "survivesSceneLoad"};

}  // namespace

// --- LoadContext

void LoadContext::Error(const std::string& place, const std::string& message) {
  // Only the first error is kept, since later ones are often results of it. Callers may therefore
  // go on after an error and check Failed() later. An empty place, the top of the file, is shown
  // as "/".
  if (error_.empty()) error_ = file_ + ": " + (place.empty() ? "/" : place) + ": " + message;
}

// For a scene, `root` is the temporary holder, so paths start with the name of a top object. For a
// template, it is the template's own top object. A path that leads nowhere gives nullptr.
SceneObject* LoadContext::FindInFile(SceneObject& root, const std::string& path) const {
  if (path.empty() || path == ".") return &root;
  return root.Find(path);
}

void LoadContext::ResolveAll(SceneObject& root) {
  // Runs in the order of the Defer calls. A resolver may itself report an error, so callers check
  // Failed() again afterwards.
  for (auto& resolve : deferred_) resolve(root);
  deferred_.clear();
}

// --- SceneLoader

Template SceneLoader::GetTemplate(const std::string& path, std::string* error) {
  // Only templates that built without error are in the cache, so a failed one is read again at the
  // next request.
  if (auto it = templates_.find(path); it != templates_.end()) return Template(it->second);
  // The path is in loading_ while its tree is being built. If a holds b and b holds a, the second
  // request for a ends here instead of recursing without end.
  if (loading_.count(path)) {
    if (error) *error = "prefabs/" + path + ".json: the template contains itself";
    return {};
  }
  auto data = std::make_shared<TemplateData>();
  data->path = path;
  std::string file = "prefabs/" + path + ".json";
  if (!ParseFile(runtime_, file, data->root, error)) return {};
  loading_.insert(path);
  LoadContext context(runtime_, file);
  // This tree is a trial build that checks the template, references included, and is dropped on
  // return. Only the JSON is kept.
  auto built = BuildObject(context, data->root, "");
  if (built && !context.Failed()) context.ResolveAll(*built);
  // Must happen on failure as well, or a later request for this path would be reported as a
  // template that contains itself.
  loading_.erase(path);
  if (context.Failed()) {
    if (error) *error = context.ErrorMessage();
    return {};
  }
  templates_[path] = data;
  return Template(data);
}

std::unique_ptr<SceneObject> SceneLoader::BuildTemplate(const TemplateData& data) {
  LoadContext context(runtime_, "prefabs/" + data.path + ".json");
  auto built = BuildObject(context, data.root, "");
  // References resolve against this copy's own top object, so each copy points into itself. When
  // it is nested in another file, this is done before the outer tree goes on.
  if (built && !context.Failed()) context.ResolveAll(*built);
  if (context.Failed()) {
    LogError("scene", context.ErrorMessage());
    return nullptr;
  }
  return built;
}

std::vector<std::unique_ptr<SceneObject>> SceneLoader::BuildScene(const std::string& name, std::string* error) {
  std::string file = "scenes/" + name + ".json";
  Json scene;
  if (!ParseFile(runtime_, file, scene, error)) return {};
  LoadContext context(runtime_, file);
  // A temporary parent for the top objects, so that references between them can be resolved by
  // path from one root. It has no runtime, so adopting objects does not activate them.
  SceneObject holder("scene:" + name);
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
    context.Error("", "a scene file is an object with an \"objects\" list");
  } else {
    const Json& objects = scene["objects"];
    for (size_t i = 0; i < objects.size() && !context.Failed(); ++i) {
      auto object = BuildObject(context, objects[i], "/objects/" + std::to_string(i));
      if (object) holder.AdoptChild(std::move(object), -1);
    }
  }
  if (!context.Failed()) context.ResolveAll(holder);
  if (context.Failed()) {
    if (error) *error = context.ErrorMessage();
    return {};
  }
  std::vector<std::unique_ptr<SceneObject>> result;
  // Taking child 0 each time keeps the file's order and empties the holder, which would otherwise
  // destroy the objects when it goes out of scope.
  while (holder.ChildCount() > 0) {
    auto top = holder.Child(0)->ReleaseFromParent();
    top->sceneName_ = name;
    result.push_back(std::move(top));
  }
  return result;
}

// Builds one node and its subtree, or returns nullptr once the context has an error, even one from
// elsewhere in the file. `place` is the path of the node in the JSON and grows with each level,
// such as "/objects/0/children/2".
std::unique_ptr<SceneObject> SceneLoader::BuildObject(LoadContext& context, const Json& node,
                                                      const std::string& place) {
  if (!node.is_object()) {
    context.Error(place, "an object must be a JSON object");
    return nullptr;
  }
  for (auto& [key, value] : node.items())
    if (!kObjectKeys.count(key)) context.Error(place + "/" + key, "unknown object field \"" + key + "\"");
  std::unique_ptr<SceneObject> object;
  if (node.contains("template")) {
    if (!node["template"].is_string()) {
      context.Error(place + "/template", "a template is named by a string");
      return nullptr;
    }
    std::string error;
    Template nested = GetTemplate(node["template"].get<std::string>(), &error);
    if (!nested) {
      context.Error(place + "/template", error);
      return nullptr;
    }
    // The node's other fields are then applied on top of the copy. Name and placement replace the
    // template's values, while components and children are added after those it already has.
    object = BuildTemplate(*nested.Data());
    if (!object) return nullptr;
  } else {
    object = std::make_unique<SceneObject>("object");
  }
  if (node.contains("name")) {
    if (node["name"].is_string()) object->SetName(node["name"].get<std::string>());
    else context.Error(place + "/name", "a name is a string");
  }
  if (node.contains("tag") && node["tag"].is_string()) object->SetTag(node["tag"].get<std::string>());
  // Set directly, as there is nothing to notify in a detached tree. AdoptChild works out the
  // effective state later. A value that is not a boolean counts as true.
  if (node.contains("active")) object->activeSelf_ = node["active"].is_boolean() ? node["active"].get<bool>() : true;
  if (node.value("survivesSceneLoad", false)) object->SetSurvivesSceneLoad();
  ApplyPlacement(context, *object, node, place);
  if (node.contains("components")) AddComponents(context, *object, node["components"], place + "/components");
  if (node.contains("children")) {
    const Json& children = node["children"];
    if (!children.is_array()) {
      context.Error(place + "/children", "children are a list");
    } else {
      for (size_t i = 0; i < children.size() && !context.Failed(); ++i) {
        auto child = BuildObject(context, children[i], place + "/children/" + std::to_string(i));
        if (child) object->AdoptChild(std::move(child), -1);
      }
    }
  }
  return context.Failed() ? nullptr : std::move(object);
}

void SceneLoader::ApplyPlacement(LoadContext& context, SceneObject& object, const Json& node,
                                 const std::string& place) {
  FieldReader placement(context, node, place);
  if (node.contains("rect")) {
    const Json& rect = node["rect"];
    if (!rect.is_object()) {
      context.Error(place + "/rect", "a rect is an object");
      return;
    }
    // Comes before reading, and leaves a rect that came from a template as it is. The current
    // layout values serve as defaults below, so a node can change one field and keep the others.
    object.AddRect();
    FieldReader r(context, rect, place + "/rect");
    RectLayout& layout = object.Layout();
    layout.anchorMin = r.Vector2("anchorMin", layout.anchorMin);
    layout.anchorMax = r.Vector2("anchorMax", layout.anchorMax);
    // Shorthand for a single anchor point. It is read after anchorMin and anchorMax and wins over
    // both.
    if (r.Has("anchor")) layout.anchorMin = layout.anchorMax = r.Vector2("anchor", {0.5f, 0.5f});
    layout.pivot = r.Vector2("pivot", layout.pivot);
    layout.anchoredPosition = r.Vector2("position", layout.anchoredPosition);
    layout.sizeDelta = r.Vector2("size", layout.sizeDelta);
    // Offsets are applied last and replace both position and size. When only one is given, the
    // other keeps the value that follows from the fields read above.
    if (r.Has("offsetMin") || r.Has("offsetMax"))
      layout.SetOffsets(r.Vector2("offsetMin", layout.OffsetMin()), r.Vector2("offsetMax", layout.OffsetMax()));
    for (auto& field : r.Unread()) context.Error(place + "/rect/" + field, "unknown rect field \"" + field + "\"");
  }
  if (node.contains("position")) {
    Vec3 p = placement.Vector3("position", {0, 0, 0});
    object.localPosition_ = p;
    // With a rect, x and y are the offset from the anchors, not a place in the parent. This comes
    // after the rect block, so it wins over a "position" given there.
    if (object.HasRect()) object.layout_.anchoredPosition = p.xy();
  }
  if (node.contains("scale")) {
    if (node["scale"].is_number()) {
      // A single number scales all three axes alike, so 2 becomes (2, 2, 2).
      float s = node["scale"].get<float>();
      object.SetLocalScale({s, s, s});
    } else {
      object.SetLocalScale(placement.Vector3("scale", {1, 1, 1}));
    }
  }
  if (node.contains("rotation")) object.SetLocalRotation(placement.Float("rotation", 0));
}

void SceneLoader::AddComponents(LoadContext& context, SceneObject& object, const Json& list,
                                const std::string& place) {
  if (!list.is_array()) {
    context.Error(place, "components are a list");
    return;
  }
  for (size_t i = 0; i < list.size() && !context.Failed(); ++i) {
    std::string at = place + "/" + std::to_string(i);
    const Json& entry = list[i];
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      context.Error(at, "a component is an object with a \"type\"");
      return;
    }
    std::string type = entry["type"].get<std::string>();
    const ComponentKind* kind = runtime_.Registry().Find(type);
    if (!kind) {
      context.Error(at + "/type", "unknown component \"" + type + "\"");
      return;
    }
    auto component = kind->create();
    FieldReader fields(context, entry, at);
    // The value is already known. Reading it marks the field as used, so that Unread() below does
    // not report it.
    fields.String("type");
    // A kind without a reader accepts no field besides "type".
    if (kind->read) kind->read(*component, fields);
    for (auto& field : fields.Unread())
      context.Error(at + "/" + field, "\"" + type + "\" has no field \"" + field + "\"");
    // Fields are read before attaching, so a component has its values by the time it is first told
    // that it is active.
    object.Attach(std::move(component));
  }
}

}  // namespace engine
