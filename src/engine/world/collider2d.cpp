#include "engine/world/collider2d.h"

#include <algorithm>

#include "engine/scene_object.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!Object()) return false;
  Vec2 local = Object()->WorldMatrix().Inverse().Apply(worldPoint) - offset;
  return local.x >= -size.x * 0.5f && local.x <= size.x * 0.5f && local.y >= -size.y * 0.5f &&
         local.y <= size.y * 0.5f;
}

bool CircleCollider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!Object()) return false;
  Vec2 local = Object()->WorldMatrix().Inverse().Apply(worldPoint) - offset;
  return local.x * local.x + local.y * local.y <= radius * radius;
}

std::vector<Collider2D*> OverlapPointAll(const SceneObject& root, Vec2 worldPoint) {
  std::vector<Collider2D*> hits;
  for (Collider2D* collider : root.GetComponentsInChildren<Collider2D>())
    if (collider->IsEnabled() && collider->OverlapPoint(worldPoint)) hits.push_back(collider);
  // Nearest the camera first: the camera looks along +z from a negative z.
  std::stable_sort(hits.begin(), hits.end(),
                   [](Collider2D* a, Collider2D* b) { return a->Object()->Position().z < b->Object()->Position().z; });
  return hits;
}

}  // namespace engine
