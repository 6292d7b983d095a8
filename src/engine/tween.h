// Tweens: values moved over time with easing (positions, scales, rotations, alpha, colours,
// fill amounts, any float). Sequences compose tweens one after another (Append) or together
// with the previous one (Join). Tweens belong to a target and die with it; they can be killed
// by target, and every tween takes the process-wide default ease unless told otherwise.
//
//   auto seq = Tweens::Sequence();
//   seq.Append(Tweens::Scale(dialog, 1.2f, 0.3f)).Append(Tweens::Scale(dialog, 1, 0.15f))
//      .OnComplete([] { ... });
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ease.h"
#include "engine/ref.h"

namespace engine {

enum class LoopType { Restart, Yoyo };

class Tween : public Tracked {
 public:
  ~Tween() override = default;

  float duration = 0;  // one loop, seconds
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;       // -1 loops for ever
  LoopType loopType = LoopType::Restart;
  std::function<void()> onComplete;
  std::function<void()> onKill;
  std::function<void()> onUpdate;

  void SetTarget(const Tracked* target);
  const Tracked* Target() const { return target_; }
  bool TargetAlive() const { return !targetLife_ || targetLife_->alive; }
  virtual bool HasTarget(const Tracked* target) const { return target_ == target; }

  bool IsComplete() const { return complete_; }
  bool IsKilled() const { return killed_; }
  bool IsActive() const { return !killed_; }
  // Time of one full run: delay plus every loop (infinite loops: one loop).
  float TotalDuration() const;

  // Moves to `time` seconds from the tween's beginning (delay included) and applies it.
  void Goto(float time);
  void Advance(float dt) { Goto(elapsed_ + dt); }
  void Kill(bool complete = false);
  // Back to the beginning, ready to capture start values again when next reached.
  virtual void Rewind();

 protected:
  // Called once when the tween is first reached: capture start values.
  virtual void Startup() {}
  // Applies the tween at `loopTime` into loop `loopIndex`.
  virtual void ApplyAt(float loopTime, int loopIndex) = 0;

 private:
  const Tracked* target_ = nullptr;
  std::shared_ptr<Lifetime> targetLife_;
  float elapsed_ = 0;
  int appliedLoop_ = 0;
  bool started_ = false;
  bool complete_ = false;
  bool killed_ = false;
};

// A float moved from its value when the tween starts to `to`.
class FloatTween : public Tween {
 public:
  FloatTween(std::function<float()> getter, std::function<void(float)> setter, float to)
      : getter_(std::move(getter)), setter_(std::move(setter)), to_(to) {}
  void SetFrom(float from) { from_ = from; fromSet_ = true; }

 protected:
  void Startup() override;
  void ApplyAt(float loopTime, int loopIndex) override;

 private:
  std::function<float()> getter_;
  std::function<void(float)> setter_;
  float from_ = 0, to_ = 0;
  bool fromSet_ = false;
};

class Sequence : public Tween {
 public:
  void Append(std::unique_ptr<Tween> tween);
  void Join(std::unique_ptr<Tween> tween);
  void Insert(float at, std::unique_ptr<Tween> tween);
  void AppendInterval(float seconds);
  void AppendCallback(std::function<void()> callback);
  void InsertCallback(float at, std::function<void()> callback);
  bool HasTarget(const Tracked* target) const override;
  void Rewind() override;

 protected:
  void ApplyAt(float loopTime, int loopIndex) override;

 private:
  struct Item {
    float start = 0;
    std::unique_ptr<Tween> tween;       // or
    std::function<void()> callback;
    bool fired = false;
  };
  void Add(float at, std::unique_ptr<Tween> tween);
  std::vector<Item> items_;
  float lastStart_ = 0;
  int lastLoop_ = 0;
};

// A weak handle to a running tween, with chainable settings.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(Tween* tween) : tween_(tween) {}

  Tween* get() const { return tween_.get(); }
  explicit operator bool() const { return static_cast<bool>(tween_); }
  bool IsActive() const { return tween_ && tween_->IsActive(); }

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float delay);
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& SetTarget(const Tracked* target);
  TweenHandle& OnComplete(std::function<void()> callback);
  TweenHandle& OnKill(std::function<void()> callback);
  TweenHandle& OnUpdate(std::function<void()> callback);
  void Kill(bool complete = false);
  void Complete() { Kill(true); }

 protected:
  Ref<Tween> tween_;
};

class SequenceHandle : public TweenHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(engine::Sequence* sequence) : TweenHandle(sequence) {}
  // The appended tween leaves the running list and plays inside this sequence.
  SequenceHandle& Append(const TweenHandle& tween);
  SequenceHandle& Join(const TweenHandle& tween);
  SequenceHandle& Insert(float at, const TweenHandle& tween);
  SequenceHandle& AppendInterval(float seconds);
  SequenceHandle& AppendCallback(std::function<void()> callback);
  SequenceHandle& InsertCallback(float at, std::function<void()> callback);
  SequenceHandle& OnComplete(std::function<void()> callback) { TweenHandle::OnComplete(std::move(callback)); return *this; }
  SequenceHandle& OnKill(std::function<void()> callback) { TweenHandle::OnKill(std::move(callback)); return *this; }
  SequenceHandle& SetLoops(int loops, LoopType type = LoopType::Restart) { TweenHandle::SetLoops(loops, type); return *this; }
  SequenceHandle& SetTarget(const Tracked* target) { TweenHandle::SetTarget(target); return *this; }

 private:
  engine::Sequence* sequence() const { return static_cast<engine::Sequence*>(tween_.get()); }
};

// The running tweens of a runtime.
class TweenManager {
 public:
  ~TweenManager();
  TweenHandle Add(std::unique_ptr<Tween> tween);
  // Takes a running tween out of the list (to nest it in a sequence).
  std::unique_ptr<Tween> Take(Tween* tween);
  void Update(float dt);
  void KillAll(const Tracked* target, bool complete = false);
  bool IsTweening(const Tracked* target) const;
  int Count() const;

  static Ease DefaultEase();
  static void SetDefaultEase(Ease ease);

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
  bool updating_ = false;
};

}  // namespace engine
