// Animator: named states playing simple keyframed clips, switched by named triggers
// ("toOpen", "toClose", "explosion") or when a clip ends. Clips animate the scale, position,
// rotation, alpha or active flag of the animator's object or of its children by path.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {

struct AnimationKey {
  float time = 0;
  float value = 0;
};

struct AnimationTrack {
  std::string path;      // child path from the animator's object; empty for the object itself
  std::string property;  // "scale", "scale.x", "scale.y", "position.x", "position.y", "rotation", "alpha", "active"
  std::vector<AnimationKey> keys;
  float Sample(float time) const;
};

struct AnimationClip {
  float length = 0;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
};

struct AnimatorTransition {
  std::string from;     // a state name, or "*" for any state
  std::string trigger;  // empty: taken when the `from` clip has played to its end
  std::string to;
};

class Animator : public ComponentOf<Animator, Behaviour> {
 public:
  static constexpr uint32_t kKindBit = kind::Animator;
  std::string KindName() const override { return "Animator"; }

  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;
  float speed = 1;

  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& trigger);
  void Play(const std::string& state);
  const std::string& CurrentState() const { return current_; }
  float StateTime() const { return stateTime_; }
  bool HasTrigger(const std::string& trigger) const { return triggers_.count(trigger) > 0; }

  void OnEnable() override;
  void Update() override;

 private:
  const AnimatorState* FindState(const std::string& name) const;
  bool TakeTransition();
  void Apply();

  std::string current_;
  float stateTime_ = 0;
  std::set<std::string> triggers_;
};

}  // namespace engine
