/*
 * Implements the nodes of the scene tree: ownership, active state, placement and components. A
 * parent owns its children, and moving one means ReleaseFromParent followed by AdoptChild, which
 * passes on the runtime and then refreshes the active state. An object is active in the hierarchy
 * only when it, its ancestors and a runtime all allow it, and changes of that state are what
 * notify components. World placement is not stored but worked out through the parents on each
 * call. With a rect, x and y come from anchors, pivot and the parent's size instead of
 * localPosition_.
 */
#include "engine/scene_object.h"

#include <algorithm>

#include "engine/runtime.h"

namespace engine {

// Offsets are the distances of the rect's corners from its anchors. With a pivot of 0.5, offsets
// (10, 20) and (-10, -20) give a sizeDelta of (-20, -40) and an anchoredPosition of (0, 0): a
// centred rect, 20 narrower and 40 lower than the anchored area.
void RectLayout::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
  sizeDelta = offsetMax - offsetMin;
  anchoredPosition = offsetMin + sizeDelta * pivot;
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first, so components see a consistent parent while they go.
  children_.clear();
  components_.clear();
}

// --- parent and children

SceneObject* SceneObject::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[index].get();
}

std::vector<SceneObject*> SceneObject::Children() const {
  std::vector<SceneObject*> result;
  result.reserve(children_.size());
  for (auto& c : children_) result.push_back(c.get());
  return result;
}

// Walks down one name at a time. An empty path gives this object, empty parts are skipped ("A//B"
// is "A/B"), inactive objects are found too, and among siblings of the same name the first wins. A
// missing part makes `current` null, which ends the loop.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& child : current->children_) {
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    }
    current = next;
  }
  return const_cast<SceneObject*>(current);
}

SceneObject* SceneObject::CreateChild(std::string name, bool withRect) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  if (withRect) child->AddRect();
  SceneObject* raw = child.get();
  AdoptChild(std::move(child), -1);
  return raw;
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child, int index) {
  child->parent_ = this;
  // A name set earlier is kept, so an object moved under another parent still belongs to the scene
  // it came from.
  if (child->sceneName_.empty()) child->sceneName_ = sceneName_;
  SceneObject* raw = child.get();
  // Any index outside the list, such as the usual -1, appends.
  if (index < 0 || index > ChildCount()) index = ChildCount();
  children_.insert(children_.begin() + index, std::move(child));
  // The runtime must be set before the refresh, which treats an object without one as inactive.
  raw->SetRuntimeRecursive(runtime_);
  raw->RefreshActiveInHierarchy(activeInHierarchy_);
}

// Hands ownership to the caller; dropping the result destroys the object. The runtime and active
// state stay as they were, so a move between two active parents notifies no component. Returns
// nullptr without a parent.
std::unique_ptr<SceneObject> SceneObject::ReleaseFromParent() {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  std::unique_ptr<SceneObject> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void SceneObject::SetRuntimeRecursive(Runtime* runtime) {
  runtime_ = runtime;
  for (auto& child : children_) child->SetRuntimeRecursive(runtime);
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPlacement) {
  // Refuses a move under itself or a descendant, which would cut the subtree loose in a cycle.
  // Naming the present parent only moves the object to the end of the list.
  if (!newParent || newParent == parent_ || newParent == this || IsAncestorOf(newParent)) {
    if (newParent == parent_ && newParent) SetAsLastSibling();
    return;
  }
  // World values have to be read while the old parent is still attached.
  Vec3 worldPosition = Position();
  Vec3 worldScale = LossyScale();
  float worldRotation = Rotation();
  auto self = ReleaseFromParent();
  if (!self) return;  // the root is never moved
  newParent->AdoptChild(std::move(self), -1);
  if (keepWorldPlacement) {
    Vec3 parentScale = newParent->LossyScale();
    // A parent scale of 0 cannot be undone, so the world scale is then used as it is. Otherwise a
    // world scale of 2 under a parent of scale 4 becomes a local 0.5.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                   safeDiv(worldScale.z, parentScale.z)};
    SetRotation(worldRotation);
    SetPosition(worldPosition);
  }
}

int SceneObject::SiblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  int from = SiblingIndex();
  // The list holds at least this object, so the upper bound is never below 0.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (from == index) return;
  auto self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + from);
  // The index is the final position, counted after the removal. Moving A to 2 in A B C D gives B C
  // D and then B C A D.
  siblings.insert(siblings.begin() + index, std::move(self));
}

void SceneObject::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->ChildCount() - 1);
}

std::string SceneObject::Path() const {
  // An object without a parent adds nothing, so paths start below the root and can be given to the
  // root's Find. Siblings with the same name share a path.
  if (!parent_) return "";
  std::string parentPath = parent_->Path();
  return parentPath.empty() ? name_ : parentPath + "/" + name_;
}

bool SceneObject::IsAncestorOf(const SceneObject* other) const {
  for (const SceneObject* o = other ? other->parent_ : nullptr; o; o = o->parent_)
    if (o == this) return true;
  return false;
}

int SceneObject::Depth() const {
  int depth = 0;
  for (const SceneObject* o = parent_; o; o = o->parent_) ++depth;
  return depth;
}

// --- active state

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Without a parent, having a runtime stands in for an active parent. Under an inactive parent
  // only activeSelf_ changes, and the refresh finds nothing to do.
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : runtime_ != nullptr);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = activeSelf_ && parentActive && runtime_ != nullptr;
  // If the effective state stays the same, so does that of the children, and the walk can stop
  // here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Going active, an object's own components are told before its children; going inactive, the
  // children come first. The loops use an index and read the size again each turn, because a
  // callback may add components or children.
  if (now)
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->NotifyActive(true);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActiveInHierarchy(now);
  if (!now)
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->NotifyActive(false);
}

// --- transform

Vec2 SceneObject::ParentRectSize() const {
  return parent_ && parent_->hasRect_ ? parent_->RectSize() : Vec2{0, 0};
}

Vec2 SceneObject::AnchorReference() const {
  // Where the anchors put the pivot, in the parent's local space (before anchoredPosition).
  if (!parent_ || !parent_->hasRect_) return {0, 0};
  Rect parentRect = parent_->LocalRect();
  Vec2 size = parentRect.size();
  // The pivot picks the point between the two anchors. With a parent of 100 by 200, pivot 0.5 and
  // both anchors at (1, 1), the result is (-50, -100) + (100, 200) = (50, 100), the parent's
  // maximum corner.
  Vec2 anchor{Lerp(layout_.anchorMin.x, layout_.anchorMax.x, layout_.pivot.x),
              Lerp(layout_.anchorMin.y, layout_.anchorMax.y, layout_.pivot.y)};
  return parentRect.min() + anchor * size;
}

Vec3 SceneObject::LocalPosition() const {
  if (!hasRect_) return localPosition_;
  Vec2 p = AnchorReference() + layout_.anchoredPosition;
  return {p.x, p.y, localPosition_.z};
}

void SceneObject::SetLocalPosition(Vec3 position) {
  // Takes off what LocalPosition adds, so a value set here reads back the same as long as the
  // parent's size and the layout do not change.
  if (hasRect_) layout_.anchoredPosition = position.xy() - AnchorReference();
  localPosition_ = position;
}

Affine2D SceneObject::LocalMatrix() const {
  return Affine2D::Compose(LocalPosition().xy(), localRotation_, localScale_.xy());
}

Affine2D SceneObject::WorldMatrix() const {
  Affine2D local = LocalMatrix();
  return parent_ ? parent_->WorldMatrix() * local : local;
}

Vec3 SceneObject::Position() const {
  Vec3 local = LocalPosition();
  if (!parent_) return local;
  Vec2 p = parent_->WorldMatrix().Apply(local.xy());
  // The matrix covers only x and y. Depth is a plain sum up the tree, unaffected by scale.
  return {p.x, p.y, parent_->Position().z + local.z};
}

void SceneObject::SetPosition(Vec3 position) {
  if (!parent_) {
    SetLocalPosition(position);
    return;
  }
  Vec2 local = parent_->WorldMatrix().Inverse().Apply(position.xy());
  SetLocalPosition({local.x, local.y, position.z - parent_->Position().z});
}

// Multiplies the scales axis by axis up the tree, without regard to rotations in between.
Vec3 SceneObject::LossyScale() const {
  Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3::One();
  return {parentScale.x * localScale_.x, parentScale.y * localScale_.y, parentScale.z * localScale_.z};
}

float SceneObject::Rotation() const { return (parent_ ? parent_->Rotation() : 0) + localRotation_; }

void SceneObject::SetRotation(float degrees) { localRotation_ = degrees - (parent_ ? parent_->Rotation() : 0); }

// --- UI rectangle

void SceneObject::AddRect() {
  if (hasRect_) return;
  // Kept so that the object does not move. Once hasRect_ is set, SetLocalPosition turns this
  // position into an anchoredPosition.
  Vec3 position = localPosition_;
  hasRect_ = true;
  SetLocalPosition(position);
}

Rect SceneObject::LocalRect() const {
  Vec2 size = RectSize();
  // The pivot is the origin of local space, so a 100 wide rect with pivot 0.25 runs from -25 to
  // 75.
  return {-layout_.pivot.x * size.x, -layout_.pivot.y * size.y, size.x, size.y};
}

Vec2 SceneObject::RectSize() const {
  if (!hasRect_) return {0, 0};
  Vec2 parentSize = ParentRectSize();
  // The share of the parent between the anchors plus sizeDelta. Anchors 0 to 1 in a parent 100
  // wide with sizeDelta -20 give 80; with equal anchors, sizeDelta is the size itself.
  return (layout_.anchorMax - layout_.anchorMin) * parentSize + layout_.sizeDelta;
}

void SceneObject::SetSize(Vec2 size) {
  Vec2 parentSize = ParentRectSize();
  // Solves RectSize for sizeDelta and leaves the anchors alone, so the size set here still follows
  // later changes of the parent when the anchors are apart.
  layout_.sizeDelta = size - (layout_.anchorMax - layout_.anchorMin) * parentSize;
}

void SceneObject::WorldCorners(Vec2 out[4]) const {
  Rect r = LocalRect();
  Affine2D world = WorldMatrix();
  // Order: minimum corner, then maximum y, the maximum corner, and maximum x. Rotation is
  // included, so the result need not be parallel to the axes.
  out[0] = world.Apply({r.x, r.y});
  out[1] = world.Apply({r.x, r.y + r.height});
  out[2] = world.Apply({r.x + r.width, r.y + r.height});
  out[3] = world.Apply({r.x + r.width, r.y});
}

// --- components

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->object_ = this;
  componentKinds_ |= raw->KindBits();
  components_.push_back(std::move(component));
  // The component is already linked and in the list when told. On an inactive object this waits
  // for RefreshActiveInHierarchy.
  if (activeInHierarchy_) raw->NotifyActive(true);
  return raw;
}

void SceneObject::RemoveComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == component; });
  // A component of another object is left alone.
  if (it == components_.end()) return;
  if (activeInHierarchy_) component->NotifyActive(false);
  // OnDestroy goes only to components that were awoken, and after the inactive notice. The erase
  // below then deletes the component, so the caller's pointer is dead afterwards.
  if (component->awoken_) component->OnDestroy();
  components_.erase(it);
  // Rebuilt from those left, since another component may share bits with the removed one.
  componentKinds_ = 0;
  for (auto& c : components_) componentKinds_ |= c->KindBits();
}

// --- lifetime

bool SceneObject::SurvivesSceneLoad() const {
  // A mark on any ancestor covers the whole subtree.
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->survivesSceneLoad_) return true;
  return false;
}

const std::string& SceneObject::SceneName() const { return sceneName_; }

}  // namespace engine
