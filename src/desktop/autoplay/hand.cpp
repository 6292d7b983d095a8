/*
 * Plays one finger on the game's pointer input, running a frame after each event so that the game
 * sees it before the next. Press and MoveTo keep the last point, where Lift releases and SlideTo
 * starts, so a drag has to begin with Press.
 */
#include "desktop/autoplay/hand.h"

#include "desktop/script_runner.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace desktop::autoplay {

engine::Vec2 Hand::CentreOf(const engine::SceneObject& object) const {
  return ObjectScreenCentre(driver_.GameRuntime(), object);
}

engine::SceneObject* Hand::TouchedAt(engine::Vec2 point) const { return driver_.GameRuntime().Input().HitTest(point); }

bool Hand::CanTouch(const engine::SceneObject& object) const {
  if (!object.ActiveInHierarchy()) return false;
  engine::SceneObject* touched = TouchedAt(CentreOf(object));
  // A hit on a child counts, a hit on a parent does not.
  return touched && (touched == &object || object.IsAncestorOf(touched));
}

void Hand::Press(engine::Vec2 point) {
  at_ = point;
  driver_.GameRuntime().Input().PointerDown(point);
  driver_.RunFrame();
}

void Hand::MoveTo(engine::Vec2 point) {
  at_ = point;
  driver_.GameRuntime().Input().PointerMove(point);
  driver_.RunFrame();
}

void Hand::Lift() {
  driver_.GameRuntime().Input().PointerUp(at_);
  driver_.RunFrame();
}

void Hand::Tap(const engine::SceneObject& object) {
  Press(CentreOf(object));
  Lift();
}

void Hand::SlideTo(engine::Vec2 point, int steps) {
  // Kept apart because each MoveTo changes at_; two steps go to the midpoint, then to `point`
  // itself.
  const engine::Vec2 from = at_;
  for (int step = 1; step <= steps; ++step) MoveTo(from + (point - from) * (static_cast<float>(step) / steps));
}

}  // namespace desktop::autoplay
