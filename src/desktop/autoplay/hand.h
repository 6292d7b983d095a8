// The bot's hand: one finger on the screen that presses, slides and lifts through the game's input
// layer with a frame after each step, as a player's finger would, and that can tell what a touch
// at a point would reach.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {
class SceneObject;
}

namespace desktop {
class FrameDriver;
}

namespace desktop::autoplay {

class Hand {
 public:
  explicit Hand(FrameDriver& driver) : driver_(driver) {}

  // The screen point at the centre of the object, as the scene lays it out now.
  engine::Vec2 CentreOf(const engine::SceneObject& object) const;
  // The touch area a touch at `point` reaches first; nullptr when none takes touches there.
  engine::SceneObject* TouchedAt(engine::Vec2 point) const;
  // A touch at the object's centre reaches the object itself or something inside it, and it is
  // shown.
  bool CanTouch(const engine::SceneObject& object) const;

  void Press(engine::Vec2 point);
  void MoveTo(engine::Vec2 point);
  void Lift();
  // Presses and lifts at the object's centre.
  void Tap(const engine::SceneObject& object);
  // From the last point to `point` in `steps` even moves.
  void SlideTo(engine::Vec2 point, int steps);

 private:
  FrameDriver& driver_;
  engine::Vec2 at_;
};

}  // namespace desktop::autoplay
