/*
 * Plays one state's clip at a time and writes its sampled values onto scene objects. Each Update
 * advances the state's time, applies the clip and then takes at most one transition. Play restarts
 * the time at zero and applies the new clip at once. Triggers wait in a set until a transition
 * uses them or they are reset.
 */
#include "engine/world/animator.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/world/sprite_renderer.h"

namespace engine {

// Keys must be in ascending time order. Before the first key and after the last the end values
// hold. With keys (0, 0) and (2, 10), time 0.5 gives 2.5.
float AnimationTrack::Sample(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (time <= keys[i].time) {
      const AnimationKey& a = keys[i - 1];
      const AnimationKey& b = keys[i];
      float span = b.time - a.time;
      return span <= 0 ? b.value : Lerp(a.value, b.value, (time - a.time) / span);
    }
  }
  return keys.back().value;
}

void Animator::SetTrigger(const std::string& trigger) { triggers_.insert(trigger); }
void Animator::ResetTrigger(const std::string& trigger) { triggers_.erase(trigger); }

void Animator::Play(const std::string& state) {
  current_ = state;
  stateTime_ = 0;
  Apply();
}

void Animator::OnEnable() {
  // Starts a state only when none is current, so enabling again resumes at the old state and time.
  if (current_.empty()) Play(defaultState.empty() && !states.empty() ? states.front().name : defaultState);
}

const AnimatorState* Animator::FindState(const std::string& name) const {
  for (auto& state : states)
    if (state.name == name) return &state;
  return nullptr;
}

bool Animator::TakeTransition() {
  const AnimatorState* state = FindState(current_);
  // A looping clip never ends, so its state is left only by a trigger or by Play.
  bool clipEnded = state && !state->clip.loop && stateTime_ >= state->clip.length;
  // The first match in list order wins.
  for (auto& t : transitions) {
    if (t.from != "*" && t.from != current_) continue;
    bool byTrigger = !t.trigger.empty() && triggers_.count(t.trigger);
    // A "*" transition needs a trigger; an empty one there is never taken.
    bool byEnd = t.trigger.empty() && clipEnded && t.from != "*";
    if (!byTrigger && !byEnd) continue;
    // Only the trigger that is used is removed; others stay set and may fire from a later state.
    if (byTrigger) triggers_.erase(t.trigger);
    Play(t.to);
    return true;
  }
  return false;
}

void Animator::Update() {
  if (current_.empty()) OnEnable();  // states given after the animator woke
  stateTime_ += Runtime::Current()->DeltaTime() * speed;
  // The frame reached is shown before any transition, so a clip that ends leaves its last keys.
  Apply();
  TakeTransition();
}

void Animator::Apply() {
  const AnimatorState* state = FindState(current_);
  if (!state || !Object()) return;
  const AnimationClip& clip = state->clip;
  float time = stateTime_;
  // Only the sampling time wraps: at 5 in a clip of length 2 it is 1, while stateTime_ keeps
  // growing.
  if (clip.loop && clip.length > 0) time = std::fmod(time, clip.length);
  else time = std::min(time, clip.length);
  for (const AnimationTrack& track : clip.tracks) {
    SceneObject* target = track.path.empty() ? Object() : Object()->Find(track.path);
    if (!target) continue;
    float v = track.Sample(time);
    const std::string& p = track.property;
    // Read afresh for each track, so a "scale.y" track keeps what a "scale.x" track before it
    // wrote.
    Vec3 scale = target->LocalScale();
    Vec3 position = target->LocalPosition();
    if (p == "scale") target->SetLocalScale({v, v, scale.z});
    else if (p == "scale.x") target->SetLocalScale({v, scale.y, scale.z});
    else if (p == "scale.y") target->SetLocalScale({scale.x, v, scale.z});
    else if (p == "position.x") target->SetLocalPosition({v, position.y, position.z});
    else if (p == "position.y") target->SetLocalPosition({position.x, v, position.z});
    else if (p == "rotation") target->SetLocalRotation(v);
    else if (p == "active") target->SetActive(v >= 0.5f);
    else if (p == "alpha") {
      // Only the first kind found is changed, so a group's alpha takes precedence over the
      // graphic's own.
      if (auto* group = target->GetComponent<CanvasGroup>()) group->alpha = v;
      else if (auto* graphic = target->GetComponent<Graphic>()) graphic->color.a = v;
      else if (auto* sprite = target->GetComponent<SpriteRenderer>()) sprite->color.a = v;
    }
  }
}

}  // namespace engine
