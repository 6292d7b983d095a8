/*
 * Runs time-based changes: the manager advances each live tween once per Update, Goto turns the
 * elapsed time into a loop index and a time within that loop, and ApplyAt writes the result. A
 * sequence is itself a tween whose ApplyAt calls Goto on the tweens nested in it, so those must
 * first be taken out of the manager's list. Killing only marks a tween; the manager removes marked
 * tweens once no pass is walking the list.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

namespace {
Ease& DefaultEaseSetting() {
  static Ease ease = Ease::OutQuad;
  return ease;
}
}  // namespace

// --- Tween

void Tween::SetTarget(const Tracked* target) {
  target_ = target;
  // Holding the shared lifetime lets TargetAlive answer after the target is destroyed, without
  // touching target_. With no target the tween counts as alive.
  targetLife_ = target ? target->lifetime() : nullptr;
}

// Delay 0.5, duration 2 and 3 loops give 6.5 seconds. The delay counts once, not per loop.
float Tween::TotalDuration() const { return delay + duration * static_cast<float>(loops < 0 ? 1 : loops); }

void Tween::Goto(float time) {
  if (killed_ || complete_) return;
  elapsed_ = time;
  float t = time - delay;
  // During the delay only elapsed_ changes, so start values are captured after the delay, not
  // before it.
  if (t < 0) return;
  if (!started_) {
    started_ = true;
    Startup();
  }
  bool finite = loops >= 0;
  float end = duration * static_cast<float>(std::max(loops, 1));
  // With duration 2, 3 loops and no delay, time 4.5 falls through to loop 2 at 0.5, while time 6
  // or more lands exactly on the end of loop 2. A finite tween of zero duration also finishes
  // here, on its first step past the delay.
  if (finite && t >= end) {
    int last = std::max(loops, 1) - 1;
    ApplyAt(duration, last);
    complete_ = true;
  } else if (duration <= 0) {
    // Reached only by an endless tween without a duration; it keeps the division below from
    // dividing by zero.
    ApplyAt(0, 0);
  } else {
    int loop = static_cast<int>(std::floor(t / duration));
    // Finish the loop being left before starting the next, so the next starts from its end.
    if (loop > appliedLoop_) ApplyAt(duration, appliedLoop_);
    appliedLoop_ = loop;
    ApplyAt(t - static_cast<float>(loop) * duration, loop);
  }
  if (onUpdate) onUpdate();
  if (complete_ && onComplete) {
    auto callback = onComplete;  // a callback may replace it
    callback();
  }
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  // Goto ignores a killed tween, so this must come before killed_ is set; onComplete therefore
  // runs before onKill. The small extra time keeps float rounding from leaving a finite tween just
  // short of its end.
  if (complete && !complete_) Goto(TotalDuration() + 1e-4f);
  killed_ = true;
  if (onKill) {
    // Emptying onKill before the call means it runs at most once, even if the callback kills this
    // tween again.
    auto callback = std::move(onKill);
    onKill = nullptr;
    callback();
  }
}

void Tween::Rewind() {
  // killed_ is left alone: a killed tween stays dead after a rewind.
  elapsed_ = 0;
  appliedLoop_ = 0;
  started_ = false;
  complete_ = false;
}

// --- FloatTween

void FloatTween::Startup() {
  // A start value given through SetFrom wins, and the getter is then not called at all. A dead
  // target is not read.
  if (!fromSet_ && TargetAlive()) from_ = getter_();
}

void FloatTween::ApplyAt(float loopTime, int loopIndex) {
  if (!TargetAlive()) return;
  float progress = duration > 0 ? loopTime / duration : 1;
  // Odd loops run backwards: 0.5 s into a 2 s loop gives 0.25, flipped to 0.75. Flipping before
  // easing makes the way back retrace the same curve.
  if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) progress = 1 - progress;
  setter_(Lerp(from_, to_, EaseValue(ease, progress)));
}

// --- Sequence

void Sequence::Add(float at, std::unique_ptr<Tween> tween) {
  // The length is read once, here, so later changes to the nested tween's delay or loops do not
  // move the sequence's end. Appending 1 s to a 2 s sequence starts at 2 and ends at 3; a Join
  // after it starts at 2 as well.
  float end = at + tween->TotalDuration();
  lastStart_ = at;
  items_.push_back(Item{at, std::move(tween), nullptr, false});
  duration = std::max(duration, end);
}

void Sequence::Append(std::unique_ptr<Tween> tween) { Add(duration, std::move(tween)); }
void Sequence::Join(std::unique_ptr<Tween> tween) { Add(lastStart_, std::move(tween)); }
void Sequence::Insert(float at, std::unique_ptr<Tween> tween) { Add(at, std::move(tween)); }

// lastStart_ stays put, so a Join after an interval or a callback still lines up with the last
// added tween.
void Sequence::AppendInterval(float seconds) { duration += seconds; }

void Sequence::AppendCallback(std::function<void()> callback) { InsertCallback(duration, std::move(callback)); }

void Sequence::InsertCallback(float at, std::function<void()> callback) {
  items_.push_back(Item{at, nullptr, std::move(callback), false});
  duration = std::max(duration, at);
}

bool Sequence::HasTarget(const Tracked* target) const {
  if (Tween::HasTarget(target)) return true;
  // Nested targets count too, so killing the tweens of one nested target kills the whole sequence.
  return std::any_of(items_.begin(), items_.end(), [&](const Item& i) { return i.tween && i.tween->HasTarget(target); });
}

void Sequence::Rewind() {
  Tween::Rewind();
  lastLoop_ = 0;
  for (auto& item : items_) {
    item.fired = false;
    // Nested tweens must be rewound as well: completed ones would ignore Goto, and each captures a
    // new start value when next reached.
    if (item.tween) item.tween->Rewind();
  }
}

void Sequence::ApplyAt(float loopTime, int loopIndex) {
  if (loopIndex != lastLoop_) {
    // A new loop: play the nested tweens again from their beginning.
    lastLoop_ = loopIndex;
    for (auto& item : items_) {
      item.fired = false;
      if (item.tween) item.tween->Rewind();
    }
  }
  float time = (loopType == LoopType::Yoyo && loopIndex % 2 == 1) ? duration - loopTime : loopTime;
  // Items run in the order of their start; equal starts in the order they were added.
  std::vector<Item*> order;
  order.reserve(items_.size());
  for (auto& item : items_) order.push_back(&item);
  std::stable_sort(order.begin(), order.end(), [](Item* a, Item* b) { return a->start < b->start; });
  for (Item* item : order) {
    if (time < item->start) continue;
    if (item->callback) {
      // Later steps in the same loop pass this item again; the flag limits the callback to one
      // call per loop.
      if (!item->fired) {
        item->fired = true;
        item->callback();
      }
      continue;
    }
    // A finite nested tween is held just past its own end, which completes it; further calls then
    // return at once.
    item->tween->Goto(std::min(time - item->start, item->tween->TotalDuration() + 1e-4f));
  }
}

// --- handles

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (tween_) tween_->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float delay) {
  if (tween_) tween_->delay = delay;
  return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (tween_) {
    tween_->loops = loops;
    tween_->loopType = type;
  }
  return *this;
}
TweenHandle& TweenHandle::SetTarget(const Tracked* target) {
  if (tween_) tween_->SetTarget(target);
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (tween_) tween_->onComplete = std::move(callback);
  return *this;
}
TweenHandle& TweenHandle::OnKill(std::function<void()> callback) {
  if (tween_) tween_->onKill = std::move(callback);
  return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
  if (tween_) tween_->onUpdate = std::move(callback);
  return *this;
}
void TweenHandle::Kill(bool complete) {
  if (tween_) tween_->Kill(complete);
}

namespace {
std::unique_ptr<Tween> TakeRunning(const TweenHandle& handle) {
  Runtime* runtime = Runtime::Current();
  // The manager gives up ownership here. The result is null for an empty handle or a tween it does
  // not hold, such as one already nested.
  return runtime && handle.get() ? runtime->Tweens().Take(handle.get()) : nullptr;
}
}  // namespace

SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) {
  if (auto taken = TakeRunning(tween); taken && sequence()) sequence()->Append(std::move(taken));
  return *this;
}
SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) {
  if (auto taken = TakeRunning(tween); taken && sequence()) sequence()->Join(std::move(taken));
  return *this;
}
SequenceHandle& SequenceHandle::Insert(float at, const TweenHandle& tween) {
  if (auto taken = TakeRunning(tween); taken && sequence()) sequence()->Insert(at, std::move(taken));
  return *this;
}
SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
  if (sequence()) sequence()->AppendInterval(seconds);
  return *this;
}
SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> callback) {
  if (sequence()) sequence()->AppendCallback(std::move(callback));
  return *this;
}
SequenceHandle& SequenceHandle::InsertCallback(float at, std::function<void()> callback) {
  if (sequence()) sequence()->InsertCallback(at, std::move(callback));
  return *this;
}

// --- TweenManager

TweenManager::~TweenManager() {
  // Nothing is called back at teardown: the objects the callbacks use are going too.
  for (auto& t : tweens_) t->onKill = nullptr;
}

TweenHandle TweenManager::Add(std::unique_ptr<Tween> tween) {
  Tween* raw = tween.get();
  tweens_.push_back(std::move(tween));
  return TweenHandle(raw);
}

std::unique_ptr<Tween> TweenManager::Take(Tween* tween) {
  auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](auto& t) { return t.get() == tween; });
  // Slots emptied during a pass hold null, so a null argument could match one; that counts as not
  // found.
  if (it == tweens_.end() || !*it) return nullptr;
  std::unique_ptr<Tween> taken = std::move(*it);
  // Erasing during Update would shift the slots it is indexing, so the emptied slot stays until
  // the sweep at the end of the pass.
  if (!updating_) tweens_.erase(it);
  return taken;
}

void TweenManager::Update(float dt) {
  updating_ = true;
  const size_t count = tweens_.size();  // tweens made during this pass start next frame
  for (size_t i = 0; i < count; ++i) {
    // The slot is looked up by index on each turn because callbacks may add tweens and make the
    // vector reallocate.
    Tween* tween = tweens_[i].get();
    if (!tween || tween->IsKilled()) continue;
    if (!tween->TargetAlive()) {
      // Killed without completing, so no value is written to the dead target; onKill still runs.
      tween->Kill();
      continue;
    }
    tween->Advance(dt);
    if (tween->IsComplete()) tween->Kill();
  }
  updating_ = false;
  std::erase_if(tweens_, [](auto& t) { return !t || t->IsKilled(); });
}

void TweenManager::KillAll(const Tracked* target, bool complete) {
  // The size is read again each turn, so tweens added by callbacks are visited too. A null target
  // matches tweens that have no target.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween* tween = tweens_[i].get();
    if (tween && !tween->IsKilled() && tween->HasTarget(target)) tween->Kill(complete);
  }
  // When called from a callback inside Update, removal is left to that pass.
  if (!updating_) std::erase_if(tweens_, [](auto& t) { return !t || t->IsKilled(); });
}

bool TweenManager::IsTweening(const Tracked* target) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](auto& t) {
    return t && !t->IsKilled() && !t->IsComplete() && t->HasTarget(target);
  });
}

int TweenManager::Count() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t && !t->IsKilled(); }));
}

Ease TweenManager::DefaultEase() { return DefaultEaseSetting(); }
void TweenManager::SetDefaultEase(Ease ease) { DefaultEaseSetting() = ease; }

}  // namespace engine
