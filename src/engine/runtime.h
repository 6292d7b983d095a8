// The runtime: owns the scene tree and runs frames.
//
// A frame: posted main-thread work, pending input, Start of new behaviours, Update, steps,
// tweens, LateUpdate, layout, drawing (by the front end), end-of-frame steps, and finally the
// destruction of objects destroyed during the frame. Time comes from an injectable clock, so
// tests run frames deterministically without sleeping.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/main_thread_queue.h"
#include "engine/palette.h"
#include "engine/scene_object.h"
#include "engine/step_scheduler.h"

namespace engine {

class TweenManager;
class InputRouter;
class LayoutSystem;
class Resources;
class ComponentRegistry;
class SceneManager;
class Camera;
class TextMeasurer;

class Runtime {
 public:
  // Without a clock the runtime uses a manual clock moved by AdvanceFrame.
  explicit Runtime(std::unique_ptr<Clock> clock = nullptr);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  // The runtime of this process (the last one constructed and not yet destroyed).
  static Runtime* Current();

  // --- frames
  // Runs one frame; `draw` is called after layout, before end-of-frame steps.
  void RunFrame(const std::function<void()>& draw = {});
  // Moves the manual clock by `seconds` and runs a frame (tests and fixed-step runs).
  void AdvanceFrame(double seconds, const std::function<void()>& draw = {});
  // Runs frames of `step` seconds until `seconds` have passed.
  void AdvanceSeconds(double seconds, double step = 1.0 / 60.0);

  // --- time
  float DeltaTime() const { return deltaTime_; }
  double GameTime() const { return gameTime_; }           // advances by each frame's delta
  double RealtimeSinceStartup() const;                    // the clock, read now
  long long FrameCount() const { return frameCount_; }
  ManualClock* Manual() const { return manualClock_; }

  // --- objects
  SceneObject& Root() { return *root_; }
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr, bool withRect = false);
  // Adopts a built subtree under `parent` (the root when null) and wakes its components.
  SceneObject* AddObject(std::unique_ptr<SceneObject> object, SceneObject* parent = nullptr, int index = -1);
  // The object at a path from the root ("Main/DialogCanvas"), or nullptr.
  SceneObject* FindPath(std::string_view path) const { return root_->Find(path); }
  // A copy of `original` (with its subtree and components) under `parent`.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent, bool keepWorldPlacement = false);
  // Marks for destruction at the end of the frame.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Destroys pending objects now (the end-of-frame step; tests may call it).
  void FlushDestroyed();

  // --- services of the runtime
  MainThreadQueue& Queue() { return *queue_; }
  const std::shared_ptr<MainThreadQueue>& SharedQueue() const { return queue_; }
  StepScheduler& Steps() { return steps_; }
  TweenManager& Tweens() { return *tweens_; }
  InputRouter& Input() { return *input_; }
  LayoutSystem& Layout() { return *layout_; }
  Resources& Assets() { return *resources_; }
  ComponentRegistry& Registry() { return *registry_; }
  SceneManager& Scenes() { return *scenes_; }
  TextMeasurer& Measurer() { return *measurer_; }
  void SetMeasurer(std::unique_ptr<TextMeasurer> measurer);
  // Every text is drawn and measured this many times its font size (the player's text size).
  float TextScale() const { return textScale_; }
  void SetTextScale(float scale) { textScale_ = scale > 0 ? scale : 1; }
  // The colours frames are drawn in (the player's look); null puts the default back.
  const Palette& Colours() const { return *palette_; }
  void SetPalette(std::shared_ptr<const Palette> palette);

  // --- screen and camera
  Vec2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
  Camera* MainCamera() const;

  // --- lifecycle plumbing, used by SceneObject and Component
  void ComponentBecameActive(Component& component);
  void ComponentBecameInactive(Component& component);

 private:
  void StartNewBehaviours();
  void UpdateBehaviours(bool late);
  void DestroyNow(SceneObject* object);

  std::unique_ptr<Clock> clock_;
  ManualClock* manualClock_ = nullptr;
  double startTime_ = 0;
  double lastFrameTime_ = 0;
  double gameTime_ = 0;
  float deltaTime_ = 0;
  long long frameCount_ = 0;
  Vec2 screenSize_{1080, 1920};
  float textScale_ = 1;
  std::shared_ptr<const Palette> palette_ = std::make_shared<Palette>();

  std::shared_ptr<MainThreadQueue> queue_;
  std::unique_ptr<SceneObject> root_;
  StepScheduler steps_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<InputRouter> input_;
  std::unique_ptr<LayoutSystem> layout_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<TextMeasurer> measurer_;

  std::vector<Behaviour*> behaviours_;      // active and enabled, in activation order
  std::vector<Behaviour*> toStart_;
  std::vector<Ref<SceneObject>> toDestroy_;
  std::vector<Ref<Component>> componentsToDestroy_;
};

// Shorthands for the current runtime.
inline float DeltaTime() { return Runtime::Current()->DeltaTime(); }
inline void Destroy(SceneObject* object) { Runtime::Current()->Destroy(object); }

}  // namespace engine
