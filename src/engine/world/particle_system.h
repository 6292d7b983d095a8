// ParticleSystem: a simple emitter of sprites (coin bursts, fireworks, sparkles) simulated in
// its object's local space. Deterministic for a given seed, so tests and screenshots repeat.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

class ParticleSystem : public ComponentOf<ParticleSystem, Behaviour> {
 public:
  static constexpr uint32_t kKindBit = kind::ParticleSystem;
  std::string KindName() const override { return "ParticleSystem"; }

  struct Particle {
    Vec2 position, velocity;
    float age = 0, lifetime = 1, size = 1;
    Color color;
  };

  float duration = 1;           // seconds of emission per cycle
  bool loop = false;
  bool playOnAwake = true;
  float startLifetime = 1;
  float startSpeed = 5;
  float startSize = 0.2f;       // world units
  float endSizeScale = 1;       // size at the end of life, relative to the start
  Color startColor = Color::White();
  bool fadeOut = true;
  float simulationSpeed = 1;
  float emissionRate = 10;      // particles per second while emitting
  int burstCount = 0;           // particles emitted at once when playing starts
  float gravity = 0;            // world units per second squared, downwards
  float shapeRadius = 0;
  float spreadDegrees = 360;    // emission cone around up (+y)
  Sprite sprite;
  uint32_t seed = 1;

  void Play();
  void Stop(bool clear = false);
  bool IsPlaying() const { return playing_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  const std::vector<Particle>& Particles() const { return particles_; }

  void Awake() override;
  void Update() override;

 private:
  void Emit(int count);
  float Random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  float elapsed_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 1;
};

}  // namespace engine
