/*
 * Drives the wheel's rotation from a private physics world that is created on first use. Torque
 * and velocity go to the body, Update steps the world in fixed slices of frame time, and the
 * object shows an angle between the last two steps. The scene values reach the body when it is
 * created, so a later change to inertia or drag has no effect on it.
 */
#include "fortune/wheel_body.h"

#include <algorithm>

#include "platform/physics2d.h"

namespace lex {

namespace {

// A frame longer than this (a stall, a breakpoint) is not caught up: the wheel runs slower for
// a moment instead of doing hundreds of steps in one frame. It ends where it would have.
constexpr double kLongestFrame = 0.25;

}  // namespace

// Copies the scene values alone: the copy builds its own world on first use and starts without an
// onStepped callback.
WheelBody::WheelBody(const WheelBody& other)
    : ComponentOf(other),
      inertia(other.inertia),
      angularDrag(other.angularDrag),
      stepsPerSecond(other.stepsPerSecond),
      clockwise(other.clockwise) {}

WheelBody::WheelBody() = default;
// Defined here because unique_ptr needs the complete PhysicsWorld type to delete it, and the
// header only declares it.
WheelBody::~WheelBody() = default;

platform::WheelBody& WheelBody::Body() {
  if (!body_) {
    world_ = platform::Physics::Get().CreateWorld();
    platform::WheelDef def;
    def.inertia = inertia;
    def.angularDamping = angularDrag;
    def.angleDegrees = Object() ? Object()->LocalRotation() : 0;
    body_ = &world_->AddWheel(def);
    previousAngle_ = def.angleDegrees;
  }
  return *body_;
}

void WheelBody::AddTorque(float torque) {
  Body().ApplyTorque(clockwise ? -torque : torque);
  // Lets Update step a wheel whose velocity is still 0; without it the first push would never be
  // simulated.
  pushed_ = true;
}

float WheelBody::Rotation() const {
  if (body_) return body_->AngleDegrees();
  return Object() ? Object()->LocalRotation() : 0;
}

float WheelBody::AngularVelocity() const { return body_ ? body_->AngularVelocity() : 0; }

void WheelBody::SetAngularVelocity(float degreesPerSecond) {
  Body().SetAngularVelocity(degreesPerSecond);
  if (degreesPerSecond == 0) ShowRotation(body_->AngleDegrees());
}

void WheelBody::SetRotation(float degrees) {
  platform::WheelBody& body = Body();
  body.SetAngularVelocity(0);
  body.SetAngleDegrees(degrees);
  unsteppedTime_ = 0;
  ShowRotation(degrees);
}

void WheelBody::ShowRotation(float degrees) {
  previousAngle_ = degrees;
  if (Object()) Object()->SetLocalRotation(degrees);
}

void WheelBody::Update() {
  if (!body_ || stepsPerSecond <= 0) return;
  const double step = 1.0 / stepsPerSecond;
  unsteppedTime_ += std::min<double>(engine::DeltaTime(), kLongestFrame);
  // At 60 steps per second a 0.04 s frame runs two steps and leaves about 0.0067 s, so the object
  // is drawn 0.4 of the way from the previous angle to the current one.
  while (unsteppedTime_ >= step && (pushed_ || body_->AngularVelocity() != 0)) {
    unsteppedTime_ -= step;
    previousAngle_ = body_->AngleDegrees();
    world_->Step(static_cast<float>(step));
    // Cleared before the callback, so a torque added inside onStepped still counts for the next
    // step.
    pushed_ = false;
    if (onStepped) onStepped();
  }
  if (!pushed_ && body_->AngularVelocity() == 0) {
    // Time spent at rest is dropped, or the next push would begin with leftover time.
    unsteppedTime_ = 0;
    return;
  }
  const float between = static_cast<float>(unsteppedTime_ / step);
  Object()->SetLocalRotation(previousAngle_ + (body_->AngleDegrees() - previousAngle_) * between);
}

}  // namespace lex
