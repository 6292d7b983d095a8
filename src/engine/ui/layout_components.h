// Layout: groups that place their children in a row, a column or a grid, the fitter that
// sizes an object to its content, and the element that overrides an object's layout sizes.
// The layout system (layout_system.h) runs them after LateUpdate each frame.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/text.h"

namespace engine {

struct Padding {
  int left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  static constexpr uint32_t kKindBit = kind::LayoutGroup;
  LayoutGroup() { AddKindBits(kind::LayoutGroup); }
  Padding padding;
  TextAlignment childAlignment = TextAlignment::UpperLeft;
  // Lays the children out now, without waiting for the frame's layout pass.
  void ForceRebuild();
  void OnEnable() override;
  void OnDisable() override;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;
  virtual bool IsVertical() const = 0;
};

class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
 public:
  std::string KindName() const override { return "HorizontalLayoutGroup"; }
  bool IsVertical() const override { return false; }
};

class VerticalLayoutGroup : public ComponentOf<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
 public:
  std::string KindName() const override { return "VerticalLayoutGroup"; }
  bool IsVertical() const override { return true; }
};

class GridLayoutGroup : public ComponentOf<GridLayoutGroup, LayoutGroup> {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  std::string KindName() const override { return "GridLayoutGroup"; }

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
};

class ContentSizeFitter : public ComponentOf<ContentSizeFitter> {
 public:
  static constexpr uint32_t kKindBit = kind::ContentSizeFitter;
  enum class Fit { Unconstrained, MinSize, PreferredSize };
  std::string KindName() const override { return "ContentSizeFitter"; }
  Fit horizontalFit = Fit::Unconstrained;
  Fit verticalFit = Fit::Unconstrained;
  void OnEnable() override;
  void OnDisable() override;
};

class LayoutElement : public ComponentOf<LayoutElement> {
 public:
  static constexpr uint32_t kKindBit = kind::LayoutElement;
  std::string KindName() const override { return "LayoutElement"; }
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

}  // namespace engine
