#include "ui/camera_shake.h"

#include "ui/comfort.h"

namespace lex {

void CameraShake::Awake() {
  if (!camTransform) camTransform = Object();
}

void CameraShake::OnEnable() {
  if (camTransform) originalPos = camTransform->LocalPosition();
}

void CameraShake::Update() {
  if (!camTransform) return;
  if (Comfort::ReducedMotion()) shakeDuration = 0;  // the player asked for a camera that stays still
  if (shakeDuration > 0) {
    // A shake starting from rest trembles around where the camera stands now, so a camera
    // moved since it was enabled (another screen) is not pulled back.
    if (!shaking_) originalPos = camTransform->LocalPosition();
    shaking_ = true;
    engine::Vec3 offset = RandomInsideUnitSphere() * shakeAmount;
    camTransform->SetLocalPosition(originalPos + offset);
    shakeDuration -= engine::DeltaTime() * decreaseFactor;
    return;
  }
  shakeDuration = 0;
  // Put the camera back once when the shake ends; at rest it is left where others move it.
  if (shaking_) camTransform->SetLocalPosition(originalPos);
  shaking_ = false;
}

engine::Vec3 CameraShake::RandomInsideUnitSphere() {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (;;) {
    engine::Vec3 p{unit(random_), unit(random_), unit(random_)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

}  // namespace lex
