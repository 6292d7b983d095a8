// CameraShake: set `shakeDuration` and the camera trembles around its place for that long
// (lowered by the frame time x `decreaseFactor`), then stands exactly where it stood.
#pragma once

#include <random>

#include "ui/game_behaviour.h"
#include "engine/math.h"

namespace lex {

class CameraShake : public engine::ComponentOf<CameraShake, GameBehaviour> {
 public:
  std::string KindName() const override { return "CameraShake"; }

  engine::Ref<engine::SceneObject> camTransform;  // its own object when not set
  float shakeDuration = 0;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1.0f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  engine::Vec3 RandomInsideUnitSphere();

  engine::Vec3 originalPos;
  bool shaking_ = false;
  std::mt19937 random_{0x5eed};
};

}  // namespace lex
