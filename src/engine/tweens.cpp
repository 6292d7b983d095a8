/*
 * Builds tweens from getter and setter lambdas and hands them to the current runtime's manager,
 * which drives them from its next pass. Single floats go through FloatOf; values with several
 * parts go through Progress, which animates 0 to 1 and blends between a captured start and the
 * end. Start is the shared last step that sets duration, ease and target. Without a runtime the
 * result is an empty handle, whose setters do nothing, so calls can still be chained.
 */
#include "engine/tweens.h"

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/world/sprite_renderer.h"

namespace engine::Tweens {

namespace {
TweenHandle Start(std::unique_ptr<Tween> tween, float duration, const Tracked* target) {
  tween->duration = duration;
  // The default is copied now; changing it later does not affect tweens that already exist.
  tween->ease = DefaultEase();
  tween->SetTarget(target);
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Tweens().Add(std::move(tween)) : TweenHandle{};
}

// A tween of one float of a target, re-reading the target through its getter each time.
TweenHandle FloatOf(const Tracked* target, std::function<float()> get, std::function<void(float)> set, float to,
                    float duration) {
  // The lambdas hold plain pointers. FloatTween checks that the target is alive before calling
  // either one, so the target passed here must be the object they use.
  if (!target) return {};
  return Start(std::make_unique<FloatTween>(std::move(get), std::move(set), to), duration, target);
}

// Moves several axes together: one tween of progress 0..1 between captured start and end.
TweenHandle Progress(const Tracked* target, std::function<void()> capture, std::function<void(float)> apply,
                     float duration) {
  if (!target) return {};
  // FloatTween calls its getter once, when the tween is first reached, so capture reads the start
  // values at that moment rather than at creation. In a sequence this lets a move begin where the
  // previous one ended. A rewind makes it capture again.
  auto tween = std::make_unique<FloatTween>([capture = std::move(capture)] { capture(); return 0.0f; },
                                            std::move(apply), 1.0f);
  return Start(std::move(tween), duration, target);
}

TweenHandle Vector(SceneObject* object, Vec3 to, float duration, bool world) {
  if (!object) return {};
  // Both lambdas need the same start value but are stored as separate functions, so they share it
  // through this pointer.
  auto from = std::make_shared<Vec3>();
  return Progress(
      object, [object, from, world] { *from = world ? object->Position() : object->LocalPosition(); },
      [object, from, to, world](float t) {
        // The whole position is written on each step, so another tween moving the same object
        // along one axis would be overwritten or would overwrite this one, depending on list
        // order.
        Vec3 p = Lerp(*from, to, t);
        world ? object->SetPosition(p) : object->SetLocalPosition(p);
      },
      duration);
}

TweenHandle Axis(SceneObject* object, int axis, float to, float duration, bool world) {
  if (!object) return {};
  auto get = [object, axis, world] {
    Vec3 p = world ? object->Position() : object->LocalPosition();
    return axis == 0 ? p.x : p.y;
  };
  auto set = [object, axis, world](float v) {
    // Reading the position afresh and replacing one coordinate leaves the others as they are, so
    // MoveX and MoveY can run on one object together. Any axis other than 0 means y.
    Vec3 p = world ? object->Position() : object->LocalPosition();
    (axis == 0 ? p.x : p.y) = v;
    world ? object->SetPosition(p) : object->SetLocalPosition(p);
  };
  return FloatOf(object, get, set, to, duration);
}
}  // namespace

TweenHandle Move(SceneObject* object, Vec3 to, float duration) { return Vector(object, to, duration, true); }
TweenHandle MoveX(SceneObject* object, float to, float duration) { return Axis(object, 0, to, duration, true); }
TweenHandle MoveY(SceneObject* object, float to, float duration) { return Axis(object, 1, to, duration, true); }
TweenHandle LocalMove(SceneObject* object, Vec3 to, float duration) { return Vector(object, to, duration, false); }
TweenHandle LocalMoveX(SceneObject* object, float to, float duration) { return Axis(object, 0, to, duration, false); }
TweenHandle LocalMoveY(SceneObject* object, float to, float duration) { return Axis(object, 1, to, duration, false); }

TweenHandle Scale(SceneObject* object, Vec3 to, float duration) {
  if (!object) return {};
  auto from = std::make_shared<Vec3>();
  return Progress(
      object, [object, from] { *from = object->LocalScale(); },
      [object, from, to](float t) { object->SetLocalScale(Lerp(*from, to, t)); }, duration);
}

// A factor of 1.2 becomes (1.2, 1.2, 1.2), so z is scaled along with x and y.
TweenHandle Scale(SceneObject* object, float to, float duration) { return Scale(object, Vec3{to, to, to}, duration); }

TweenHandle Rotate(SceneObject* object, float toDegrees, float duration) {
  // Degrees are blended as a plain number, with no shortest way round: if Rotation returns 350 and
  // the goal is 10, the object turns back through 180.
  return FloatOf(
      object, [object] { return object->Rotation(); }, [object](float v) { object->SetRotation(v); }, toDegrees,
      duration);
}

TweenHandle LocalRotate(SceneObject* object, float toDegrees, float duration) {
  return FloatOf(
      object, [object] { return object->LocalRotation(); }, [object](float v) { object->SetLocalRotation(v); },
      toDegrees, duration);
}

TweenHandle Fade(Graphic* graphic, float to, float duration) {
  // Only alpha is written, so colour changes made elsewhere during the fade are kept.
  return FloatOf(
      graphic, [graphic] { return graphic->color.a; }, [graphic](float v) { graphic->color.a = v; }, to, duration);
}

TweenHandle Fade(CanvasGroup* group, float to, float duration) {
  return FloatOf(
      group, [group] { return group->alpha; }, [group](float v) { group->alpha = v; }, to, duration);
}

TweenHandle Fade(SpriteRenderer* sprite, float to, float duration) {
  return FloatOf(
      sprite, [sprite] { return sprite->color.a; }, [sprite](float v) { sprite->color.a = v; }, to, duration);
}

TweenHandle ColorTo(Graphic* graphic, Color to, float duration) {
  if (!graphic) return {};
  // Unlike Fade, this writes the complete colour, alpha included. If both run on one graphic, the
  // one later in the manager's list decides the alpha of that pass.
  auto from = std::make_shared<Color>();
  return Progress(
      graphic, [graphic, from] { *from = graphic->color; },
      [graphic, from, to](float t) { graphic->color = Lerp(*from, to, t); }, duration);
}

TweenHandle ColorTo(SpriteRenderer* sprite, Color to, float duration) {
  if (!sprite) return {};
  auto from = std::make_shared<Color>();
  return Progress(
      sprite, [sprite, from] { *from = sprite->color; },
      [sprite, from, to](float t) { sprite->color = Lerp(*from, to, t); }, duration);
}

TweenHandle FillAmount(Image* image, float to, float duration) {
  return FloatOf(
      image, [image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; }, to, duration);
}

TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
               const Tracked* target) {
  // A null target is accepted here: such a tween runs until it finishes or is killed, so whatever
  // the two functions use must live that long.
  return Start(std::make_unique<FloatTween>(std::move(getter), std::move(setter), to), duration, target);
}

TweenHandle DelayedCall(float delay, std::function<void()> callback, const Tracked* target) {
  auto sequence = std::make_unique<engine::Sequence>();
  // The interval must come first, because the callback is placed at the current end: a delay of 2
  // makes the duration 2 and puts the callback at 2. If the target dies sooner, Update kills the
  // sequence and the callback is not run.
  sequence->AppendInterval(delay);
  sequence->AppendCallback(std::move(callback));
  // Start overwrites the duration, so the length is passed back in; it is read before the move
  // empties `sequence`.
  float length = sequence->duration;
  return Start(std::move(sequence), length, target);
}

SequenceHandle Sequence() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return {};
  // The empty sequence is already running and has zero duration, so it must be filled before the
  // next pass, which would otherwise complete and remove it. The class name is qualified because
  // `Sequence` alone means this function here.
  TweenHandle handle = runtime->Tweens().Add(std::make_unique<engine::Sequence>());
  return SequenceHandle(static_cast<engine::Sequence*>(handle.get()));
}

void KillAll(const Tracked* target, bool complete) {
  if (Runtime* runtime = Runtime::Current()) runtime->Tweens().KillAll(target, complete);
}

bool IsTweening(const Tracked* target) {
  Runtime* runtime = Runtime::Current();
  // Tweens nested in a running sequence count as well, through its HasTarget.
  return runtime && runtime->Tweens().IsTweening(target);
}

void SetDefaultEase(Ease ease) { TweenManager::SetDefaultEase(ease); }
Ease DefaultEase() { return TweenManager::DefaultEase(); }

}  // namespace engine::Tweens
