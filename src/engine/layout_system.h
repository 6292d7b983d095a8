// The layout pass: places root camera canvases in front of the main camera, then lets layout
// groups place their children and content-size fitters size their objects. Widths first
// (children's sizes up, then positions down), then heights, so wrapped texts know their width.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

class Runtime;
class SceneObject;
class Component;

// The layout sizes of an object along one axis (0 = x, 1 = y).
struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

class LayoutSystem {
 public:
  explicit LayoutSystem(Runtime& runtime) : runtime_(runtime) {}

  void Register(Component* controller);
  void Unregister(Component* controller);
  // The whole pass (called each frame after LateUpdate).
  void Run();
  // Lays out the controllers inside `root` now.
  void Rebuild(SceneObject& root);
  void PlaceCanvases();

  static LayoutSizes SizesOf(const SceneObject& object, int axis);

 private:
  void RunControllers(std::vector<Component*>& controllers);

  Runtime& runtime_;
  std::vector<Component*> controllers_;
  bool dirtyOrder_ = false;
};

}  // namespace engine
