// Pictures of scene objects: reading and setting the sprite of a UI image or a sprite renderer,
// alpha, and putting a picture downloaded from an address on an image.
#pragma once

#include <functional>
#include <string>

#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/sprite.h"
#include "engine/step.h"
#include "engine/ui/image.h"
#include "engine/world/sprite_renderer.h"

namespace lex {

class SpriteUtils {
 public:
  SpriteUtils() = delete;

  static engine::Image* GetImage2D(const engine::SceneObject* object);
  static engine::SpriteRenderer* GetImage3D(const engine::SceneObject* object);
  // The UI image, else the sprite renderer, else the object itself, as T (nullptr when it is not one).
  template <class T>
  static T* GetImage(engine::SceneObject* object) {
    if (!object) return nullptr;
    engine::Tracked* found = object;
    if (auto* image = object->GetComponent<engine::Image>()) found = image;
    else if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) found = sprite;
    return dynamic_cast<T*>(found);
  }

  static void SetAlpha(engine::Graphic* image, float alpha);
  static void SetAlpha(engine::SpriteRenderer* sprite, float alpha);
  // Nothing for a missing object or sprite. Returns the sprite set, or nullptr.
  static engine::Sprite SetImage(engine::SceneObject* object, const engine::Sprite& sprite, bool preserveAspect = false);

  static void SetImageFromURL(engine::Behaviour* instance, engine::SceneObject* image, const std::string& url,
                              bool preserveAspect = false);
  // Downloads `url` (platform::Web), makes a sprite of the whole picture with its pivot at the
  // centre, sets it and then runs `callback`. When no picture comes back the step ends with a
  // log line, setting neither the picture nor calling `callback`, and runs `onFailed`.
  static engine::Step SetImageFromURLIE(engine::Ref<engine::SceneObject> image, std::string url,
                                        std::function<void()> callback = nullptr, bool preserveAspect = false,
                                        std::function<void()> onFailed = nullptr);
};

}  // namespace lex

