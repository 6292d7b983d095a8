/*
 * Maps between world and screen by one matrix, built from the object's position and the visible
 * size; the way back is its inverse.
 */
#include "engine/world/camera.h"

#include "engine/scene_object.h"

namespace engine {

Vec2 Camera::ViewSize(Vec2 screen) const {
  float height = orthographicSize * 2;
  float aspect = screen.y > 0 ? screen.x / screen.y : 1;
  // With orthographicSize 5, a 1080x1920 screen shows 5.625 by 10 units.
  return {height * aspect, height};
}

Affine2D Camera::WorldToScreen(Vec2 screen) const {
  Vec2 view = ViewSize(screen);
  Vec3 centre = Object() ? Object()->Position() : Vec3{};
  float scale = view.y > 0 ? screen.y / view.y : 1;
  // screen = ((world - centre) * scale, flipped in y) + screen / 2
  return {scale, 0, 0, -scale, screen.x * 0.5f - centre.x * scale, screen.y * 0.5f + centre.y * scale};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screenPoint, Vec2 screen) const {
  Vec2 world = WorldToScreen(screen).Inverse().Apply(screenPoint);
  // The point gets the camera's own z, so callers wanting another depth must set it.
  float z = Object() ? Object()->Position().z : 0;
  return {world.x, world.y, z};
}

Vec2 Camera::WorldToScreenPoint(Vec3 worldPoint, Vec2 screen) const {
  return WorldToScreen(screen).Apply(worldPoint.xy());
}

}  // namespace engine
