/*
 * Sizes a canvas in reference units and stretches a camera canvas over the camera's whole view.
 * FollowCamera divides the view's world height by CanvasSize's height to get the object's scale.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/world/camera.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
  for (SceneObject* o = Object() ? Object()->Parent() : nullptr; o; o = o->Parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

Vec2 Canvas::CanvasSize(Vec2 screen) const {
  if (screen.x <= 0 || screen.y <= 0) return referenceResolution;
  // Grow the reference so both of its sides fit the screen (nothing of the design is cut off).
  float scale = std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // A 1080x1920 reference on a 1080x2400 screen gives scale min(1, 1.25) = 1, so the canvas
  // becomes 1080x2400.
  return {screen.x / scale, screen.y / scale};
}

void Canvas::FollowCamera(const Camera& camera, Vec2 screen) {
  SceneObject* object = Object();
  if (!object || renderMode != RenderMode::Camera) return;
  if (!object->HasRect()) object->AddRect();
  Vec2 size = CanvasSize(screen);
  Vec2 view = camera.ViewSize(screen);
  // One scale serves both axes, since both sizes have the screen's aspect.
  float scale = size.y > 0 ? view.y / size.y : 1;
  Vec3 centre = camera.Object()->Position();
  object->Layout().pivot = {0.5f, 0.5f};
  object->Layout().anchorMin = object->Layout().anchorMax = {0.5f, 0.5f};
  object->SetSize(size);
  object->SetLocalRotation(0);
  object->SetLocalScale({scale, scale, scale});
  object->SetPosition({centre.x, centre.y, centre.z + planeDistance});
}

}  // namespace engine
