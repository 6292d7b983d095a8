/*
 * Simulates particles that Play starts and Update advances. Play resets the clock, the emission
 * debt and the random state before its burst, so the burst draws from a fresh sequence. Update
 * emits what is due, ages and moves the particles, then drops the expired ones. Particles in
 * flight carry on after Stop unless it clears them.
 */
#include "engine/world/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  playing_ = true;
  elapsed_ = 0;
  emitDebt_ = 0;
  // Xorshift never leaves a zero state, so a zero seed becomes 1.
  rng_ = seed ? seed : 1;
  Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

float ParticleSystem::Random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) {
    // Centred on 90 degrees: a spread of 60 gives angles from 60 to 120.
    float angle = (90.0f + (Random01() - 0.5f) * spreadDegrees) * 3.14159265f / 180.0f;
    Vec2 direction{std::cos(angle), std::sin(angle)};
    Particle p;
    p.position = direction * (shapeRadius * Random01());
    p.velocity = direction * (startSpeed * (0.5f + Random01()));
    p.lifetime = startLifetime * (0.75f + 0.5f * Random01());
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  float dt = Runtime::Current()->DeltaTime() * simulationSpeed;
  if (playing_) {
    elapsed_ += dt;
    emitDebt_ += emissionRate * dt;
    // Whole particles are emitted and the fraction is kept: 2.7 owed gives 2 now and leaves 0.7.
    int count = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(count);
    Emit(count);
    if (elapsed_ >= duration) {
      // The lower bound on the divisor keeps fmod from returning NaN for a zero duration.
      if (loop) elapsed_ = std::fmod(elapsed_, std::max(duration, 1e-3f));
      else playing_ = false;
    }
  }
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position = p.position + p.velocity * dt;
    float life = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
    p.size = startSize * Lerp(1.0f, endSizeScale, life);
    if (fadeOut) p.color.a = startColor.a * (1 - life);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace engine
