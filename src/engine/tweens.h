// Ready-made tweens of scene objects and components. Each starts at once (on the next tween
// pass), targets what it moves, and takes the default ease.
#pragma once

#include <functional>

#include "engine/math.h"
#include "engine/tween.h"

namespace engine {

class SceneObject;
class Graphic;
class Image;
class CanvasGroup;
class SpriteRenderer;

namespace Tweens {

TweenHandle Move(SceneObject* object, Vec3 to, float duration);
TweenHandle MoveX(SceneObject* object, float to, float duration);
TweenHandle MoveY(SceneObject* object, float to, float duration);
TweenHandle LocalMove(SceneObject* object, Vec3 to, float duration);
TweenHandle LocalMoveX(SceneObject* object, float to, float duration);
TweenHandle LocalMoveY(SceneObject* object, float to, float duration);
TweenHandle Scale(SceneObject* object, Vec3 to, float duration);
TweenHandle Scale(SceneObject* object, float to, float duration);
TweenHandle Rotate(SceneObject* object, float toDegrees, float duration);  // about z, world
TweenHandle LocalRotate(SceneObject* object, float toDegrees, float duration);
TweenHandle Fade(Graphic* graphic, float to, float duration);
TweenHandle Fade(CanvasGroup* group, float to, float duration);
TweenHandle Fade(SpriteRenderer* sprite, float to, float duration);
TweenHandle ColorTo(Graphic* graphic, Color to, float duration);
TweenHandle ColorTo(SpriteRenderer* sprite, Color to, float duration);
TweenHandle FillAmount(Image* image, float to, float duration);
// Any float, read and written through the two functions; `target` is what it belongs to.
TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
               const Tracked* target = nullptr);
// Calls `callback` after `delay` seconds.
TweenHandle DelayedCall(float delay, std::function<void()> callback, const Tracked* target = nullptr);
SequenceHandle Sequence();

void KillAll(const Tracked* target, bool complete = false);
bool IsTweening(const Tracked* target);
void SetDefaultEase(Ease ease);
Ease DefaultEase();

}  // namespace Tweens
}  // namespace engine
