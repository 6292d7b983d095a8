// 2D colliders for point queries in the world (map nodes under a finger) and for trigger
// contacts (a coin dropping into the piggy bank). Box and circle shapes at their object's
// transform, with a trigger flag; the object's tag tells what was hit.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class SceneObject;

class Collider2D : public Component {
 public:
  static constexpr uint32_t kKindBit = kind::Collider;
  Collider2D() { AddKindBits(kind::Collider); }
  bool isTrigger = false;
  Vec2 offset{0, 0};
  virtual bool OverlapPoint(Vec2 worldPoint) const = 0;
  // The shape in world space: a box as its four corners, a circle as its centre and radius.
  virtual std::vector<Vec2> WorldCorners() const { return {}; }
  virtual float WorldRadius() const { return 0; }
  Vec2 WorldCentre() const;
};

class BoxCollider2D : public ComponentOf<BoxCollider2D, Collider2D> {
 public:
  std::string KindName() const override { return "BoxCollider2D"; }
  Vec2 size{1, 1};
  bool OverlapPoint(Vec2 worldPoint) const override;
  std::vector<Vec2> WorldCorners() const override;
};

class CircleCollider2D : public ComponentOf<CircleCollider2D, Collider2D> {
 public:
  std::string KindName() const override { return "CircleCollider2D"; }
  float radius = 0.5f;
  bool OverlapPoint(Vec2 worldPoint) const override;
  // Under a scale that differs by axis, the larger one.
  float WorldRadius() const override;
};

// Whether the two shapes touch (boxes as the parallelograms their transforms make of them).
bool CollidersTouch(const Collider2D& a, const Collider2D& b);

// Enabled trigger colliders under `root` on other objects than `self`'s, touching `self`.
std::vector<Collider2D*> TouchingTriggers(const SceneObject& root, const Collider2D& self);

// Active colliders under `root` that contain the world point, topmost (highest z first... i.e.
// nearest the camera) first.
std::vector<Collider2D*> OverlapPointAll(const SceneObject& root, Vec2 worldPoint);

}  // namespace engine
