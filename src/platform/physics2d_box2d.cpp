// The Box2D world behind platform::Physics. A wheel is a dynamic disc on a revolute joint to a
// static ground body at its centre, without gravity: only torque and damping move it. Its mass
// data is set from the definition, so the inertia is exactly the one asked for.
#include <box2d/box2d.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/physics2d.h"

namespace platform {

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
// Iterations of Box2D's solver per step; a pinned wheel needs few.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

class Box2DWheel : public WheelBody {
 public:
  explicit Box2DWheel(b2Body* body) : body_(body) {}
  void ApplyTorque(float torque) override { body_->ApplyTorque(torque, true); }
  float AngleDegrees() const override { return body_->GetAngle() * kDegreesPerRadian; }
  void SetAngleDegrees(float degrees) override {
    body_->SetTransform(body_->GetPosition(), degrees / kDegreesPerRadian);
  }
  float AngularVelocity() const override { return body_->GetAngularVelocity() * kDegreesPerRadian; }
  void SetAngularVelocity(float degreesPerSecond) override {
    body_->SetAngularVelocity(degreesPerSecond / kDegreesPerRadian);
  }

 private:
  b2Body* body_;
};

class Box2DWorld : public PhysicsWorld {
 public:
  Box2DWorld() : world_(b2Vec2(0, 0)) {
    b2BodyDef groundDef;
    ground_ = world_.CreateBody(&groundDef);
  }

  WheelBody& AddWheel(const WheelDef& def) override {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.angle = def.angleDegrees / kDegreesPerRadian;
    bodyDef.angularDamping = def.angularDamping;
    bodyDef.allowSleep = false;  // a slow wheel must not freeze before its owner stops it
    b2Body* body = world_.CreateBody(&bodyDef);
    b2CircleShape disc;
    disc.m_radius = def.radius;
    b2FixtureDef fixture;
    fixture.shape = &disc;
    fixture.density = 1;
    body->CreateFixture(&fixture);
    b2MassData mass;
    body->GetMassData(&mass);
    mass.center = b2Vec2(0, 0);
    mass.I = def.inertia;
    body->SetMassData(&mass);
    b2RevoluteJointDef pin;
    pin.Initialize(ground_, body, body->GetPosition());
    world_.CreateJoint(&pin);
    wheels_.push_back(std::make_unique<Box2DWheel>(body));
    return *wheels_.back();
  }

  void Step(float seconds) override { world_.Step(seconds, kVelocityIterations, kPositionIterations); }

 private:
  b2World world_;
  b2Body* ground_ = nullptr;
  std::vector<std::unique_ptr<Box2DWheel>> wheels_;
};

}  // namespace

std::unique_ptr<PhysicsWorld> Box2DPhysics::CreateWorld() { return std::make_unique<Box2DWorld>(); }

}  // namespace platform
