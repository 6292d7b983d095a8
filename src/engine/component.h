// Components: the pieces of behaviour and data attached to scene objects.
//
// Component is the passive base (images, texts, layout groups ...): it hears lifecycle events.
// Behaviour adds the per-frame Update / LateUpdate, Start before the first update, and steps
// (coroutines) that run on it and stop when it is destroyed. Game scripts derive from Behaviour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ref.h"

namespace engine {

class SceneObject;
struct PointerEvent;
class Step;
class StepHandle;

// Which pointer events a component listens to (a bit mask of PointerEvents()).
enum PointerEventKind : uint32_t {
  kPointerDown = 1 << 0,
  kPointerUp = 1 << 1,
  kPointerEnter = 1 << 2,
  kPointerExit = 1 << 3,
  kPointerClick = 1 << 4,
  kPointerDrag = 1 << 5,
};

// Maps objects of a copied subtree to their copies, so references inside it can follow.
using ObjectMap = std::unordered_map<const SceneObject*, SceneObject*>;

class Component : public Tracked {
 public:
  Component() = default;
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject* Object() const { return object_; }
  // The kind name used by scene files and the scene dump ("Image", "Text", "DialogController").
  virtual std::string KindName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;
  // After a subtree copy: point references into the copied subtree at the copies.
  virtual void RemapReferences(const ObjectMap&) {}

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Lifecycle, called by the runtime.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Pointer events, delivered by the input router to components whose mask asks for them.
  virtual uint32_t PointerEvents() const { return 0; }
  virtual void OnPointerDown(PointerEvent&) {}
  virtual void OnPointerUp(PointerEvent&) {}
  virtual void OnPointerEnter(PointerEvent&) {}
  virtual void OnPointerExit(PointerEvent&) {}
  virtual void OnPointerClick(PointerEvent&) {}
  virtual void OnDrag(PointerEvent&) {}

 private:
  friend class SceneObject;
  friend class Runtime;
  void NotifyActive(bool active);

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledNotified_ = false;
};

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other) {}
  ~Behaviour() override;

  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}

  // Runs `step` on this behaviour: it advances at once to its first wait, then frame by frame,
  // and stops when this behaviour is destroyed.
  StepHandle StartCoroutine(Step step);
  void StopCoroutine(const StepHandle& handle);
  void StopAllCoroutines();

 private:
  friend class Runtime;
  bool started_ = false;
};

// Gives a component class its kind name and copy operation.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine
