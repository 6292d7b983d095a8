// 2D physics: worlds of rigid bodies that their owner steps at a fixed rate, so a motion is the
// same on every machine and at every frame rate. The game's bodies are wheels: discs pinned at
// their centre that turn freely, pushed by torque and slowed by angular damping. Angles are in
// degrees, counter-clockwise about the view axis, and speeds in degrees per second.
//
// The default is the Box2D world (physics2d_box2d.cpp); tests may install a double.
#pragma once

#include <memory>

#include "platform/facility.h"

namespace platform {

struct WheelDef {
  float radius = 1;          // world units; only the shape, the inertia is given
  float inertia = 1;         // rotational inertia about the centre
  float angularDamping = 0;  // per second
  float angleDegrees = 0;
};

class WheelBody {
 public:
  virtual ~WheelBody() = default;
  // Applied during the next step only.
  virtual void ApplyTorque(float torque) = 0;
  virtual float AngleDegrees() const = 0;
  virtual void SetAngleDegrees(float degrees) = 0;
  virtual float AngularVelocity() const = 0;
  virtual void SetAngularVelocity(float degreesPerSecond) = 0;
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  // The world owns the wheel; it lives as long as the world.
  virtual WheelBody& AddWheel(const WheelDef& def) = 0;
  virtual void Step(float seconds) = 0;
};

class Physics2D {
 public:
  virtual ~Physics2D() = default;
  virtual std::unique_ptr<PhysicsWorld> CreateWorld() = 0;
};

class Box2DPhysics : public Physics2D {
 public:
  std::unique_ptr<PhysicsWorld> CreateWorld() override;
};

using Physics = Facility<Physics2D, Box2DPhysics>;

}  // namespace platform
