/*
 * Finds and changes the picture on a scene object, whether a UI image or a sprite renderer shows
 * it. For a download, SetImageFromURL starts SetImageFromURLIE as a coroutine, which waits for the
 * response, makes a sprite of its body and passes it to SetImage. The lookups and setters do
 * nothing for a null object.
 */
#include "ui/sprite_utils.h"

#include "engine/component.h"
#include "engine/log.h"
#include "platform/web_requests.h"

namespace lex {

engine::Image* SpriteUtils::GetImage2D(const engine::SceneObject* object) {
  return object ? object->GetComponent<engine::Image>() : nullptr;
}

engine::SpriteRenderer* SpriteUtils::GetImage3D(const engine::SceneObject* object) {
  return object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
}

void SpriteUtils::SetAlpha(engine::Graphic* image, float alpha) {
  if (image) image->color.a = alpha;
}

void SpriteUtils::SetAlpha(engine::SpriteRenderer* sprite, float alpha) {
  if (sprite) sprite->color.a = alpha;
}

engine::Sprite SpriteUtils::SetImage(engine::SceneObject* object, const engine::Sprite& sprite, bool preserveAspect) {
  if (!object || !sprite) return nullptr;
  // The UI image comes first: an object with both components gets the sprite on the image only. A
  // sprite renderer ignores preserveAspect.
  if (auto* image = object->GetComponent<engine::Image>()) {
    image->sprite = nullptr;
    image->sprite = sprite;
    image->preserveAspect = preserveAspect;
    return sprite;
  }
  if (auto* renderer = object->GetComponent<engine::SpriteRenderer>()) {
    renderer->sprite = nullptr;
    renderer->sprite = sprite;
    return sprite;
  }
  return nullptr;
}

void SpriteUtils::SetImageFromURL(engine::Behaviour* instance, engine::SceneObject* image, const std::string& url,
                                  bool preserveAspect) {
  // The coroutine runs on the given behaviour, so without one nothing is downloaded. No callbacks
  // are passed, and a failed download shows only in the log.
  if (instance) instance->StartCoroutine(SetImageFromURLIE(image, url, nullptr, preserveAspect));
}

// The parameters are taken by value because the coroutine outlives the call; a reference could
// dangle after the first wait.
engine::Step SpriteUtils::SetImageFromURLIE(engine::Ref<engine::SceneObject> image, std::string url,
                                            std::function<void()> callback, bool preserveAspect,
                                            std::function<void()> onFailed) {
  platform::HttpRequest request;
  request.url = url;
  platform::HttpResponse response = co_await platform::Web::Get().Send(std::move(request));
  // Success means that a sprite could be made from the body; the response's error text only adds
  // detail to the log line.
  engine::Sprite sprite =
      engine::MakeSprite(url, std::vector<unsigned char>(response.body.begin(), response.body.end()));
  if (!sprite) {
    engine::LogError("ui", "no picture came from " + url + (response.error.empty() ? "" : ": " + response.error));
    if (onFailed) onFailed();
    co_return;
  }
  // The object may have been destroyed during the download. Then neither callback nor onFailed
  // runs.
  if (!image) co_return;
  SetImage(image.get(), sprite, preserveAspect);
  if (callback) callback();
}

}  // namespace lex
