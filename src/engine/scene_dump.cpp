/*
 * Turns a live scene tree into JSON text for reading or comparing. DumpScene writes a header with
 * the frame, time and screen size, then DumpObject walks the tree depth first and calls
 * DumpComponent for the components of the objects it visits. The JSON type keeps keys in insertion
 * order, so the order of assignments here is the order in the output. WriteSceneDump sends the
 * same text to a file.
 */
#include "engine/scene_dump.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/world/animator.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"

namespace engine {

namespace {
using Json = nlohmann::ordered_json;

Json Vector(Vec2 v) { return Json::array({v.x, v.y}); }
Json Vector(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// The casts are tried in order and the first match decides which fields are written. A component
// that matches none still gives its kind, plus "enabled" when it is disabled. To dump a new kind,
// add a branch; a class derived from one already listed must come before its base.
Json DumpComponent(const Component& c) {
  Json out;
  out["kind"] = c.KindName();
  if (!c.IsEnabled()) out["enabled"] = false;
  if (auto* image = dynamic_cast<const Image*>(&c)) {
    out["sprite"] = image->sprite ? image->sprite->key : "";
    out["color"] = ToHtmlColor(image->color);
    out["alpha"] = image->color.a;
    // Written only when it differs from 1, so a reader must take a missing fillAmount as 1.
    if (image->fillAmount != 1) out["fillAmount"] = image->fillAmount;
    out["raycastTarget"] = image->raycastTarget;
  } else if (auto* text = dynamic_cast<const Text*>(&c)) {
    out["text"] = text->text;
    out["rightToLeft"] = text->isRightToLeft;
    out["color"] = ToHtmlColor(text->color);
    out["alpha"] = text->color.a;
    out["fontSize"] = text->fontSize;
    if (text->gradient) out["gradient"] = Json::array({ToHtmlColor(text->gradientTop), ToHtmlColor(text->gradientBottom)});
  } else if (auto* sprite = dynamic_cast<const SpriteRenderer*>(&c)) {
    out["sprite"] = sprite->sprite ? sprite->sprite->key : "";
    out["color"] = ToHtmlColor(sprite->color);
    out["alpha"] = sprite->color.a;
  } else if (auto* button = dynamic_cast<const Button*>(&c)) {
    out["interactable"] = button->interactable;
    out["listeners"] = button->onClick.ListenerCount();
  } else if (auto* group = dynamic_cast<const CanvasGroup*>(&c)) {
    out["alpha"] = group->alpha;
  } else if (auto* field = dynamic_cast<const InputField*>(&c)) {
    out["text"] = field->text;
  } else if (auto* animator = dynamic_cast<const Animator*>(&c)) {
    out["state"] = animator->CurrentState();
  } else if (auto* particles = dynamic_cast<const ParticleSystem*>(&c)) {
    out["playing"] = particles->IsPlaying();
  } else if (auto* camera = dynamic_cast<const Camera*>(&c)) {
    out["orthographicSize"] = camera->orthographicSize;
  }
  return out;
}

// Recurses through the children in sibling order, inactive ones included. Values at their usual
// setting are left out: no "rotation" means 0, no "size" means the object has no rect, and empty
// component or child lists are dropped.
Json DumpObject(const SceneObject& o) {
  Json out;
  out["name"] = o.Name();
  out["path"] = o.Path();
  out["active"] = o.ActiveSelf();
  out["activeInHierarchy"] = o.ActiveInHierarchy();
  // World placement, while the next entry is relative to the parent.
  out["position"] = Vector(o.Position());
  out["localPosition"] = Vector(o.LocalPosition());
  out["scale"] = Vector(o.LocalScale());
  if (o.LocalRotation() != 0) out["rotation"] = o.LocalRotation();
  if (o.HasRect()) out["size"] = Vector(o.RectSize());
  Json components = Json::array();
  for (auto& c : o.Components()) components.push_back(DumpComponent(*c));
  if (!components.empty()) out["components"] = components;
  Json children = Json::array();
  for (int i = 0; i < o.ChildCount(); ++i) children.push_back(DumpObject(*o.Child(i)));
  if (!children.empty()) out["children"] = children;
  return out;
}
}  // namespace

std::string DumpScene(Runtime& runtime, const SceneObject* root) {
  Json out;
  out["frame"] = runtime.FrameCount();
  // The clock at the moment of the dump, not the game time summed from frame deltas.
  out["time"] = runtime.RealtimeSinceStartup();
  out["screen"] = Vector(runtime.ScreenSize());
  out["root"] = DumpObject(root ? *root : runtime.Root());
  return out.dump(2);
}

// Opening the file empties an existing one before the dump is built. `error` may be null and is
// filled only when the file cannot be opened.
bool WriteSceneDump(Runtime& runtime, const std::string& path, std::string* error) {
  std::ofstream file(path);
  if (!file) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  file << DumpScene(runtime) << "\n";
  // The stream state also turns false when writing the text failed.
  return static_cast<bool>(file);
}

}  // namespace engine
