// Scene objects: the named tree every screen, dialog and tile lives in.
//
// An object has a name, a parent and ordered children (owned), an active flag (it is shown when
// it and all its parents are active), a transform (position, scale, rotation about z) and, for
// UI objects, a rectangle laid out against the parent's rectangle (anchors, pivot, offsets).
// Components are attached by type. Destroying an object takes effect at the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Runtime;

// The UI rectangle, in the representation of the parent's rectangle space:
// size = (anchorMax - anchorMin) * parentSize + sizeDelta; the pivot point sits at
// lerp(anchorMin, anchorMax, pivot) * parentSize + anchoredPosition.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  Vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vec2 OffsetMax() const { return anchoredPosition + sizeDelta * Vec2{1 - pivot.x, 1 - pivot.y}; }
  void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
};

class SceneObject : public Tracked {
 public:
  explicit SceneObject(std::string name = "object");
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject() override;

  // --- name, tag and layer
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  // --- parent and children
  SceneObject* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  SceneObject* Child(int index) const;
  std::vector<SceneObject*> Children() const;
  // The descendant at a slash-separated path of child names ("ribbon/title_text"), or nullptr.
  SceneObject* Find(std::string_view path) const;
  // Adds a new empty child at the end.
  SceneObject* CreateChild(std::string name, bool withRect = false);
  // Moves this object under `newParent` (at the end). With `keepWorldPlacement` the world
  // position and scale stay; otherwise the local values stay.
  void SetParent(SceneObject* newParent, bool keepWorldPlacement = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // The path from the runtime's root ("Main/DialogCanvas/general_dialog").
  std::string Path() const;
  bool IsAncestorOf(const SceneObject* other) const;
  int Depth() const;

  // --- active state
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- transform
  Vec3 LocalPosition() const;
  void SetLocalPosition(Vec3 position);
  Vec3 Position() const;  // world
  void SetPosition(Vec3 position);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 scale) { localScale_ = scale; }
  Vec3 LossyScale() const;
  float LocalRotation() const { return localRotation_; }  // degrees about z
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  float Rotation() const;
  void SetRotation(float degrees);
  Affine2D LocalMatrix() const;
  Affine2D WorldMatrix() const;  // local space to world space

  // --- UI rectangle (only objects created with one)
  bool HasRect() const { return hasRect_; }
  void AddRect();
  RectLayout& Layout() { return layout_; }
  const RectLayout& Layout() const { return layout_; }
  // The rectangle in this object's own space (pivot at the origin).
  Rect LocalRect() const;
  Vec2 RectSize() const;
  void SetSize(Vec2 size);  // the rectangle's size, whatever the anchors
  // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
  void WorldCorners(Vec2 out[4]) const;

  // --- components
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* Attach(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const {
    if constexpr (requires { T::kKindBit; }) {
      if (!(componentKinds_ & T::kKindBit)) return nullptr;
      for (auto& c : components_)
        if (c->KindBits() & T::kKindBit) return static_cast<T*>(c.get());
      return nullptr;
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      return nullptr;
    }
  }
  // The kinds of all components here (a mask of kind:: bits).
  uint32_t ComponentKinds() const { return componentKinds_; }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // --- lifetime
  bool IsDestroyPending() const { return destroyPending_; }
  bool SurvivesSceneLoad() const;
  void SetSurvivesSceneLoad() { survivesSceneLoad_ = true; }
  const std::string& SceneName() const;
  Runtime* OwnerRuntime() const { return runtime_; }

 private:
  friend class Runtime;
  friend class SceneLoader;
  void RefreshActiveInHierarchy(bool parentActive);
  void AdoptChild(std::unique_ptr<SceneObject> child, int index);
  std::unique_ptr<SceneObject> ReleaseFromParent();
  void SetRuntimeRecursive(Runtime* runtime);
  Vec2 ParentRectSize() const;
  Vec2 AnchorReference() const;
  void RemoveComponent(Component* component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  std::string name_;
  std::string tag_;
  std::string sceneName_;
  SceneObject* parent_ = nullptr;
  Runtime* runtime_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool survivesSceneLoad_ = false;
  bool hasRect_ = false;
  uint32_t componentKinds_ = 0;
  Vec3 localPosition_{0, 0, 0};  // for rect objects only z is used; x/y come from the layout
  Vec3 localScale_{1, 1, 1};
  float localRotation_ = 0;
  RectLayout layout_;
};

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  bool mayHave = true;
  if constexpr (requires { T::kKindBit; }) mayHave = (componentKinds_ & T::kKindBit) != 0;
  for (size_t i = 0; mayHave && i < components_.size(); ++i) {
    T* t;
    if constexpr (requires { T::kKindBit; })
      t = (components_[i]->KindBits() & T::kKindBit) ? static_cast<T*>(components_[i].get()) : nullptr;
    else
      t = dynamic_cast<T*>(components_[i].get());
    if (t) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (auto& child : children_) {
    child->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> found;
  CollectInChildren(found, includeInactive, true);
  return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  CollectInChildren(found, includeInactive, false);
  return found;
}

}  // namespace engine
