/*
 * Delivers lifecycle callbacks so that OnEnable and OnDisable come in pairs, whether the
 * component's own switch or its object's activity changed. Both paths share enabledNotified_,
 * which records that OnEnable was announced. Behaviours also hand their coroutines to the
 * runtime's step scheduler.
 */
#include "engine/component.h"

#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace engine {

// The object pointer, awoken_ and enabledNotified_ keep their defaults, so a copy starts
// unattached and gets its own Awake.
Component::Component(const Component& other)
    : Tracked(other), kindBits_(other.kindBits_), enabled_(other.enabled_) {}

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_ && object_->ActiveInHierarchy()) {
    if (enabled) {
      // Set before the callback, so SetEnabled(false) called inside OnEnable finds it true and
      // sends the matching OnDisable.
      enabledNotified_ = true;
      if (Runtime* runtime = object_->OwnerRuntime()) runtime->ComponentBecameActive(*this);
      OnEnable();
    } else if (enabledNotified_) {
      enabledNotified_ = false;
      OnDisable();
      if (Runtime* runtime = object_->OwnerRuntime()) runtime->ComponentBecameInactive(*this);
    }
  }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && object_ && object_->ActiveInHierarchy(); }

void Component::NotifyActive(bool active) {
  Runtime* runtime = object_ ? object_->OwnerRuntime() : nullptr;
  if (active) {
    if (!object_->ActiveInHierarchy()) return;
    if (!awoken_) {
      awoken_ = true;
      Awake();
      if (!object_->ActiveInHierarchy()) return;  // Awake may deactivate its own object
    }
    // Awake may itself have called SetEnabled; the flag then prevents a second OnEnable.
    if (enabled_ && !enabledNotified_) {
      enabledNotified_ = true;
      if (runtime) runtime->ComponentBecameActive(*this);
      OnEnable();
    }
  } else if (enabledNotified_) {
    enabledNotified_ = false;
    OnDisable();
    if (runtime) runtime->ComponentBecameInactive(*this);
  }
}

Behaviour::~Behaviour() {
  if (Runtime* runtime = Runtime::Current()) runtime->Steps().StopAllOf(this);
}

StepHandle Behaviour::StartCoroutine(Step step) {
  // An unattached behaviour falls back to the current runtime; without one the step is dropped and
  // the handle is empty.
  Runtime* runtime = Object() ? Object()->OwnerRuntime() : Runtime::Current();
  if (!runtime) return {};
  return runtime->Steps().Start(this, std::move(step));
}

void Behaviour::StopCoroutine(const StepHandle& handle) {
  if (Runtime* runtime = Runtime::Current()) runtime->Steps().Stop(handle);
}

void Behaviour::StopAllCoroutines() {
  if (Runtime* runtime = Runtime::Current()) runtime->Steps().StopAllOf(this);
}

}  // namespace engine
