// WheelBody: the fortune wheel's physical body, a disc pinned at its centre in a 2D physics world
// of its own (platform::Physics). The world steps at a fixed rate from the engine clock, so a
// spin ends at the same angle at any frame rate; between steps the object's rotation is
// interpolated, so the wheel turns smoothly on fast screens too. The body's inertia, angular
// drag and turning direction are scene values.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/game_behaviour.h"

namespace platform {
class PhysicsWorld;
class WheelBody;
}  // namespace platform

namespace lex {

class WheelBody : public engine::ComponentOf<WheelBody, GameBehaviour> {
 public:
  std::string KindName() const override { return "WheelBody"; }

  float inertia = 1;
  float angularDrag = 0;
  float stepsPerSecond = 60;
  bool clockwise = false;  // a positive torque turns the wheel clockwise

  WheelBody();
  WheelBody(const WheelBody& other);
  ~WheelBody() override;

  // Applied during the next step, in the wheel's turning direction.
  void AddTorque(float torque);
  float AngularVelocity() const;  // degrees per second, counter-clockwise
  // Also snaps the object's rotation to the body when the wheel stops.
  void SetAngularVelocity(float degreesPerSecond);
  // Puts body and object at this rotation (degrees about the view axis), at rest.
  void SetRotation(float degrees);
  // The body's rotation after the last step (not wrapped to a turn).
  float Rotation() const;

  void Update() override;

  // Called after every physics step, with the body's new state (the wheel's owner stops it
  // here, so where it stops does not depend on the frame rate).
  std::function<void()> onStepped;

 private:
  platform::WheelBody& Body();
  void ShowRotation(float degrees);

  std::unique_ptr<platform::PhysicsWorld> world_;
  platform::WheelBody* body_ = nullptr;
  double unsteppedTime_ = 0;
  bool pushed_ = false;  // a torque waits for the next step
  float previousAngle_ = 0;
};

}  // namespace lex
