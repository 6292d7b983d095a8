/*
 * Tests shapes against points and against each other. Point tests move the point into the object's
 * local space, where the shape is upright and unscaled. Contact tests work in world space by
 * separating axes: Axes proposes directions, Project gives each shape's interval along them, and
 * one gap proves the shapes apart. The scene queries run these tests over the colliders under a
 * root.
 */
#include "engine/world/collider2d.h"

#include <algorithm>
#include <cmath>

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
  // Under an uneven scale this tests an ellipse, while contact tests use the full circle of
  // WorldRadius.
  Vec2 local = Object()->WorldMatrix().Inverse().Apply(worldPoint) - offset;
  return local.x * local.x + local.y * local.y <= radius * radius;
}

Vec2 Collider2D::WorldCentre() const { return Object() ? Object()->WorldMatrix().Apply(offset) : offset; }

std::vector<Vec2> BoxCollider2D::WorldCorners() const {
  if (!Object()) return {};
  Affine2D world = Object()->WorldMatrix();
  Vec2 half = size * 0.5f;
  // The corners go round the outline in order; Axes relies on this to take neighbours as edges.
  return {world.Apply(offset + Vec2{-half.x, -half.y}), world.Apply(offset + Vec2{half.x, -half.y}),
          world.Apply(offset + Vec2{half.x, half.y}), world.Apply(offset + Vec2{-half.x, half.y})};
}

float CircleCollider2D::WorldRadius() const {
  if (!Object()) return radius;
  Affine2D world = Object()->WorldMatrix();
  auto length = [](Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); };
  // Radius 0.5 under a scale of 2 by 3 gives 1.5.
  return radius * std::max(length(world.ApplyVector({1, 0})), length(world.ApplyVector({0, 1})));
}

namespace {

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// The shape's extent along an axis.
void Project(const Collider2D& shape, Vec2 axis, float& lo, float& hi) {
  std::vector<Vec2> corners = shape.WorldCorners();
  // No corners means the shape is taken as a circle.
  if (corners.empty()) {
    // Axes are not unit length, so projections grow with the axis and the radius must too: along
    // (0, 2) a radius of 0.5 reaches 1.
    float centre = Dot(shape.WorldCentre(), axis), r = shape.WorldRadius() * std::sqrt(Dot(axis, axis));
    lo = centre - r;
    hi = centre + r;
    return;
  }
  lo = hi = Dot(corners[0], axis);
  for (Vec2 c : corners) {
    lo = std::min(lo, Dot(c, axis));
    hi = std::max(hi, Dot(c, axis));
  }
}

// Separating axes: the edge normals of the boxes, and for a circle the line from its centre to
// the nearest corner of the other shape (or to the other circle's centre).
std::vector<Vec2> Axes(const Collider2D& shape, const Collider2D& other) {
  std::vector<Vec2> axes;
  std::vector<Vec2> corners = shape.WorldCorners();
  for (size_t i = 0; i < corners.size(); ++i) {
    // The remainder joins the last corner to the first, closing the outline.
    Vec2 edge = corners[(i + 1) % corners.size()] - corners[i];
    axes.push_back({-edge.y, edge.x});
  }
  if (corners.empty()) {
    std::vector<Vec2> targets = other.WorldCorners();
    if (targets.empty()) targets.push_back(other.WorldCentre());
    Vec2 centre = shape.WorldCentre();
    auto nearest = std::min_element(targets.begin(), targets.end(), [&](Vec2 a, Vec2 b) {
      return Dot(a - centre, a - centre) < Dot(b - centre, b - centre);
    });
    axes.push_back(*nearest - centre);
  }
  return axes;
}

}  // namespace

bool CollidersTouch(const Collider2D& a, const Collider2D& b) {
  // Axes covers only its first argument's directions, so it is called both ways round.
  std::vector<Vec2> axes = Axes(a, b), more = Axes(b, a);
  axes.insert(axes.end(), more.begin(), more.end());
  for (Vec2 axis : axes) {
    if (Dot(axis, axis) == 0) continue;  // concentric circles, or a shape of no size
    float aLo, aHi, bLo, bHi;
    Project(a, axis, aLo, aHi);
    Project(b, axis, bLo, bHi);
    // The comparison is strict, so intervals that just meet, such as 0 to 1 and 1 to 2, count as
    // touching.
    if (aHi < bLo || bHi < aLo) return false;
  }
  return true;
}

std::vector<Collider2D*> TouchingTriggers(const SceneObject& root, const Collider2D& self) {
  std::vector<Collider2D*> touching;
  for (Collider2D* other : root.GetComponentsInChildren<Collider2D>())
    if (other->isTrigger && other->IsEnabled() && other->Object() != self.Object() && CollidersTouch(self, *other))
      touching.push_back(other);
  return touching;
}

// OverlapPoint is false without an object, so every hit has one for the sort to read. Hits at
// equal z keep the order in which the tree search returned them.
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
