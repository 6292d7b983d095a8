/*
 * Owns the scene tree and the services around it, and drives them one frame at a time. A frame
 * takes the time, runs posted work, scene changes and input, starts and updates behaviours,
 * resumes steps, moves tweens, runs the late updates and the layout, draws, and only then removes
 * what was marked for destruction. Activation calls feed the behaviour lists that the update
 * passes walk. Because callbacks can change those lists mid-walk, entries are blanked rather than
 * erased and new ones are appended. Copies of objects are built detached and join the tree when
 * complete.
 */
#include "engine/runtime.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/input.h"
#include "engine/layout_system.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/text_measurer.h"
#include "engine/tween.h"
#include "engine/ui/input_field.h"
#include "engine/world/camera.h"

namespace engine {

namespace {
Runtime* current = nullptr;
constexpr float kMaxDeltaTime = 1.0f / 3.0f;  // a stalled frame does not leap the game ahead
}  // namespace

// Sharing ownership lets a caller keep posting to the queue even after the runtime has gone; the
// result is null when no runtime exists.
std::shared_ptr<MainThreadQueue> CurrentMainQueue() { return current ? current->SharedQueue() : nullptr; }

Runtime::Runtime(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      queue_(std::make_shared<MainThreadQueue>()),
      root_(std::make_unique<SceneObject>("")),
      tweens_(std::make_unique<TweenManager>()),
      input_(std::make_unique<InputRouter>(*this)),
      layout_(std::make_unique<LayoutSystem>(*this)),
      resources_(std::make_unique<Resources>()),
      registry_(std::make_unique<ComponentRegistry>()),
      scenes_(std::make_unique<SceneManager>(*this)),
      measurer_(std::make_unique<TextMeasurer>()) {
  // Without a clock the runtime makes a manual one and keeps a plain pointer to it, which is what
  // lets AdvanceFrame move time.
  if (!clock_) {
    auto manual = std::make_unique<ManualClock>();
    manualClock_ = manual.get();
    clock_ = std::move(manual);
  }
  startTime_ = lastFrameTime_ = clock_->Now();
  // The root does not pass through AddObject, so its runtime and active state are set by hand.
  root_->runtime_ = this;
  root_->activeInHierarchy_ = true;
  current = this;
}

Runtime::~Runtime() {
  // The tree goes while every service is still there for the components' last calls.
  root_.reset();
  behaviours_.clear();
  // A runtime created later may have taken this place, and then it must stay.
  if (current == this) current = nullptr;
}

Runtime* Runtime::Current() { return current; }

double Runtime::RealtimeSinceStartup() const { return clock_->Now() - startTime_; }

void Runtime::SetMeasurer(std::unique_ptr<TextMeasurer> measurer) { measurer_ = std::move(measurer); }

void Runtime::SetPalette(std::shared_ptr<const Palette> palette) {
  // Null selects the default palette, so palette_ is not left empty.
  palette_ = palette ? std::move(palette) : std::make_shared<Palette>();
}

Camera* Runtime::MainCamera() const {
  for (Camera* camera : root_->GetComponentsInChildren<Camera>())
    if (camera->isMain && camera->IsEnabled()) return camera;
  return nullptr;
}

// --- frames

void Runtime::RunFrame(const std::function<void()>& draw) {
  double now = clock_->Now();
  // The excess of a long frame is dropped, not caught up: after a 2 second stall the game moves
  // 1/3 second, while lastFrameTime_ still jumps to now. Game time can therefore fall behind real
  // time.
  deltaTime_ = std::min(static_cast<float>(now - lastFrameTime_), kMaxDeltaTime);
  lastFrameTime_ = now;
  gameTime_ += deltaTime_;
  ++frameCount_;

  queue_->Drain();
  scenes_->Update();
  input_->Dispatch();
  // Start runs before the first Update. A behaviour activated later in the frame waits until the
  // next frame for both.
  StartNewBehaviours();
  UpdateBehaviours(false);
  steps_.ResumeFrame(frameCount_, gameTime_);
  tweens_->Update(deltaTime_);
  UpdateBehaviours(true);
  // Layout follows the late updates so that drawing sees their changes already placed.
  layout_->Run();
  if (draw) draw();
  steps_.ResumeEndOfFrame(frameCount_);
  // Destruction comes last, so objects marked during the frame still exist for the late updates
  // and the drawing.
  FlushDestroyed();
}

void Runtime::AdvanceFrame(double seconds, const std::function<void()>& draw) {
  // With a clock supplied from outside, the seconds are ignored and the frame takes whatever time
  // that clock shows.
  if (manualClock_) manualClock_->Advance(seconds);
  RunFrame(draw);
}

void Runtime::AdvanceSeconds(double seconds, double step) {
  // The last frame is shortened to fit: 0.6 seconds in steps of 0.25 runs 0.25, 0.25 and 0.1. The
  // small tolerance prevents an extra sliver frame when the sum of the steps lands just under the
  // total. The step must be positive or the loop does not end.
  for (double done = 0; done + 1e-9 < seconds; done += step) AdvanceFrame(std::min(step, seconds - done));
}

void Runtime::ComponentBecameActive(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour) return;
  behaviours_.push_back(behaviour);
  if (!behaviour->started_) toStart_.push_back(behaviour);
}

void Runtime::ComponentBecameInactive(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour) return;
  // Blanking the slot keeps the indices of a walk in progress valid, and the walks skip null
  // entries.
  std::replace(behaviours_.begin(), behaviours_.end(), behaviour, static_cast<Behaviour*>(nullptr));
  std::replace(toStart_.begin(), toStart_.end(), behaviour, static_cast<Behaviour*>(nullptr));
}

void Runtime::StartNewBehaviours() {
  // Start may activate more behaviours; they start in the same pass.
  for (size_t i = 0; i < toStart_.size(); ++i) {
    Behaviour* behaviour = toStart_[i];
    if (!behaviour || behaviour->started_) continue;
    // Set before the call, so a behaviour that switches itself off and on inside Start is not
    // queued again.
    behaviour->started_ = true;
    behaviour->Start();
  }
  toStart_.clear();
}

void Runtime::UpdateBehaviours(bool late) {
  // The count is fixed up front, so behaviours activated during this pass are not visited by it.
  // Access goes by index because an append may move the vector's storage.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (!behaviour || !behaviour->started_) continue;
    if (late) behaviour->LateUpdate();
    else behaviour->Update();
  }
  // The blanked slots are removed once the late walk is over, when no index into the list is in
  // use here.
  if (late) std::erase(behaviours_, static_cast<Behaviour*>(nullptr));
}

// --- objects

SceneObject* Runtime::CreateObject(std::string name, SceneObject* parent, bool withRect) {
  auto object = std::make_unique<SceneObject>(std::move(name));
  if (withRect) object->AddRect();
  return AddObject(std::move(object), parent);
}

SceneObject* Runtime::AddObject(std::unique_ptr<SceneObject> object, SceneObject* parent, int index) {
  SceneObject* raw = object.get();
  (parent ? parent : root_.get())->AdoptChild(std::move(object), index);
  return raw;
}

namespace {
// Copies the objects without their components and records each original with its copy in the map,
// for Remap to use later.
void CopyTree(const SceneObject& from, SceneObject& to, ObjectMap& map) {
  map[&from] = &to;
  to.SetTag(from.Tag());
  to.SetLocalScale(from.LocalScale());
  to.SetLocalRotation(from.LocalRotation());
  if (from.HasRect()) {
    to.AddRect();
    to.Layout() = from.Layout();
  }
  to.SetLocalPosition(from.LocalPosition());
  for (int i = 0; i < from.ChildCount(); ++i) {
    const SceneObject& child = *from.Child(i);
    SceneObject* copy = to.CreateChild(child.Name());
    if (!child.ActiveSelf()) copy->SetActive(false);
    CopyTree(child, *copy, map);
  }
}

void CopyComponents(const SceneObject& from, SceneObject& to) {
  for (auto& c : from.Components()) to.Attach(c->Clone());
  // Children are paired by index, so CopyTree must have built the same shape first.
  for (int i = 0; i < from.ChildCount(); ++i) CopyComponents(*from.Child(i), *to.Child(i));
}

// Runs after all components are cloned, with a complete map, so a reference to an object anywhere
// in the copied tree can be redirected to its copy.
void Remap(SceneObject& object, const ObjectMap& map) {
  for (auto& c : object.Components()) c->RemapReferences(map);
  for (int i = 0; i < object.ChildCount(); ++i) Remap(*object.Child(i), map);
}
}  // namespace

SceneObject* Runtime::Instantiate(const SceneObject& original, SceneObject* parent, bool keepWorldPlacement) {
  // Built detached, then adopted, so the copy's components wake only once it is complete.
  auto copy = std::make_unique<SceneObject>(original.Name());
  copy->activeSelf_ = original.ActiveSelf();
  ObjectMap map;
  CopyTree(original, *copy, map);
  CopyComponents(original, *copy);
  Remap(*copy, map);
  Vec3 worldPosition = original.Position();
  SceneObject* placed = AddObject(std::move(copy), parent);
  // Only the world position is restored; rotation and scale keep their local values under the new
  // parent.
  if (keepWorldPlacement) placed->SetPosition(worldPosition);
  return placed;
}

void Runtime::Destroy(SceneObject* object) {
  // The root cannot be destroyed, and a second request for the same object is ignored.
  if (!object || object == root_.get() || object->destroyPending_) return;
  object->destroyPending_ = true;
  toDestroy_.emplace_back(object);
}

void Runtime::Destroy(Component* component) {
  if (component) componentsToDestroy_.emplace_back(component);
}

void Runtime::DestroyNow(SceneObject* object) {
  // Taking ownership from the parent keeps the subtree alive through the callbacks below; it is
  // freed when this function returns.
  auto owned = object->ReleaseFromParent();
  if (!owned) return;
  // Deactivate (OnDisable) first, then OnDestroy for every awoken component, deepest first.
  owned->RefreshActiveInHierarchy(false);
  std::function<void(SceneObject&)> notify = [&](SceneObject& o) {
    for (int i = 0; i < o.ChildCount(); ++i) notify(*o.Child(i));
    for (auto& c : o.Components())
      if (c->awoken_) c->OnDestroy();
  };
  notify(*owned);
  // Focus must be dropped while the field still exists, since the subtree is about to be freed.
  if (input_->FocusedField() && owned->IsAncestorOf(input_->FocusedField()->Object())) input_->SetFocusedField(nullptr);
}

void Runtime::FlushDestroyed() {
  while (!toDestroy_.empty() || !componentsToDestroy_.empty()) {
    // The list is moved out first because OnDestroy may queue more; the outer loop repeats until
    // both lists are empty. A reference whose object already went with its parent tests false and
    // is skipped.
    auto objects = std::move(toDestroy_);
    toDestroy_.clear();
    for (auto& ref : objects)
      if (ref) DestroyNow(ref.get());
    auto components = std::move(componentsToDestroy_);
    componentsToDestroy_.clear();
    for (auto& ref : components)
      if (ref && ref->Object()) ref->Object()->RemoveComponent(ref.get());
  }
}

}  // namespace engine
