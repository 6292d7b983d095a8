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
  kPointerScroll = 1 << 6,  // the mouse wheel; the event's delta.y is in notches, up positive
};

// Bits naming the engine's component kinds, so lookups by kind need no dynamic cast.
namespace kind {
constexpr uint32_t Graphic = 1 << 0, Image = 1 << 1, Text = 1 << 2, Button = 1 << 3, InputField = 1 << 4,
                   LayoutGroup = 1 << 5, ContentSizeFitter = 1 << 6, LayoutElement = 1 << 7, Canvas = 1 << 8,
                   CanvasGroup = 1 << 9, Mask = 1 << 10, Camera = 1 << 11, SpriteRenderer = 1 << 12,
                   ParticleSystem = 1 << 13, Collider = 1 << 14, Animator = 1 << 15;
}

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

  // The engine kinds this component is (a mask of kind:: bits; 0 for game components).
  uint32_t KindBits() const { return kindBits_; }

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
  virtual void OnScroll(PointerEvent&) {}

 protected:
  void AddKindBits(uint32_t bits) { kindBits_ |= bits; }

 private:
  friend class SceneObject;
  friend class Runtime;
  void NotifyActive(bool active);

  uint32_t kindBits_ = 0;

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
  ComponentOf() {
    if constexpr (requires { Derived::kKindBit; }) this->AddKindBits(Derived::kKindBit);
  }
  ComponentOf(const ComponentOf&) = default;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace engine
