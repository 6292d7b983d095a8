/*
 * Sizes and places UI children under groups, grids and fitters. Run first lets the root canvases
 * follow the camera, then RunControllers handles widths and afterwards heights, because heights of
 * wrapped text and flexible grids depend on finished widths. On each axis sizes are gathered from
 * the children up and layouts are set from the parents down, so the controllers must be sorted by
 * depth. Group sizes pass between the two steps through a table that exists only during a pass.
 */
#include "engine/layout_system.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <unordered_map>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_components.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"

namespace engine {

namespace {

// Computed sizes of layout groups in the current pass, per axis.
struct GroupSizes {
  LayoutSizes axis[2];
};
// Set by RunControllers for the length of a pass and null otherwise. SizesOf works without it by
// calculating on the spot, but SetLayout dereferences it unchecked and may run only inside a pass.
thread_local std::unordered_map<const LayoutGroup*, GroupSizes>* currentSizes = nullptr;

bool IgnoresLayout(const SceneObject& object) {
  auto* element = object.GetComponent<LayoutElement>();
  return element && element->IsEnabled() && element->ignoreLayout;
}

// The children a group arranges, in hierarchy order. Inactive ones, ones without a rectangle and
// ones that opt out take up no room, not even spacing.
std::vector<SceneObject*> LayoutChildren(const SceneObject& parent) {
  std::vector<SceneObject*> children;
  for (int i = 0; i < parent.ChildCount(); ++i) {
    SceneObject* child = parent.Child(i);
    if (child->ActiveInHierarchy() && child->HasRect() && !IgnoresLayout(*child)) children.push_back(child);
  }
  return children;
}

float AxisPadding(const Padding& p, int axis) { return axis == 0 ? float(p.left + p.right) : float(p.top + p.bottom); }

float AlignmentOnAxis(TextAlignment alignment, int axis) {
  // Relies on the enum running in rows of three, left to right and then top to bottom. Index 5
  // gives 5 % 3 = 2, so 1.0 (right) on x, and 5 / 3 = 1, so 0.5 (middle) on y.
  int index = static_cast<int>(alignment);
  return axis == 0 ? float(index % 3) * 0.5f : float(index / 3) * 0.5f;
}

// Where a block of content begins, from the left or top edge. In a width of 200 with padding 10 +
// 10, content of 100 leaves a surplus of 80, so centring starts it at 10 + 40 = 50. The surplus
// may be negative: in a width of 100 the same content starts at 0 and eats into the padding.
float StartOffset(const LayoutGroup& group, int axis, float requiredWithoutPadding) {
  float required = requiredWithoutPadding + AxisPadding(group.padding, axis);
  float available = group.Object()->RectSize()[axis];
  float surplus = available - required;
  float start = axis == 0 ? float(group.padding.left) : float(group.padding.top);
  return start + surplus * AlignmentOnAxis(group.childAlignment, axis);
}

// Puts a child at `pos` from the parent's left (x) or top (y) edge, optionally with a size.
void SetChildAlongAxis(SceneObject& child, int axis, float pos, float size = -1) {
  RectLayout& layout = child.Layout();
  // A negative size means the child keeps its own.
  if (size < 0) size = layout.sizeDelta[axis];
  // Both anchors go to the same edge, so sizeDelta becomes the plain size and the parent's size no
  // longer stretches the child. Layout y points up, which puts the top edge at 1.
  layout.anchorMin[axis] = axis == 0 ? 0.0f : 1.0f;
  layout.anchorMax[axis] = layout.anchorMin[axis];
  layout.sizeDelta[axis] = size;
  // Converts an edge distance to the pivot's position. With pos 10, size 40 and a pivot of 0.5, x
  // becomes 30 and y becomes -30.
  layout.anchoredPosition[axis] = axis == 0 ? pos + size * layout.pivot.x : -pos - size * (1 - layout.pivot.y);
}

// A child whose size is not controlled reports its current size as both minimum and preferred, so
// it is never squeezed. Force expand still gives it a flexible share: its slot grows while the
// child keeps its size.
void ChildSizes(const SceneObject& child, int axis, bool controlSize, bool forceExpand, LayoutSizes& out) {
  if (!controlSize) {
    out.min = child.Layout().sizeDelta[axis];
    out.preferred = out.min;
    out.flexible = 0;
  } else {
    out = LayoutSystem::SizesOf(child, axis);
  }
  if (forceExpand) out.flexible = std::max(out.flexible, 1.0f);
}

// --- horizontal and vertical groups

LayoutSizes CalcAlongAxis(const HorizontalOrVerticalLayoutGroup& group, int axis) {
  // True when this axis is the one the children are lined up on: y for a vertical group, x for a
  // horizontal one.
  bool alongLayout = (axis == 1) == group.IsVertical();
  bool control = axis == 0 ? group.childControlWidth : group.childControlHeight;
  bool expand = axis == 0 ? group.childForceExpandWidth : group.childForceExpandHeight;
  float padding = AxisPadding(group.padding, axis);
  // Starts from the padding, which is also the full size of a group without children.
  LayoutSizes total{padding, padding, 0};
  auto children = LayoutChildren(*group.Object());
  for (SceneObject* child : children) {
    LayoutSizes c;
    ChildSizes(*child, axis, control, expand, c);
    // Along the line sizes add up, across it the largest child decides. In a row with padding 5 +
    // 5 and spacing 4, widths 20 and 30 give 10 + 24 + 34 - 4 = 64, and heights 10 and 25 give 25
    // plus the vertical padding.
    if (alongLayout) {
      total.min += c.min + group.spacing;
      total.preferred += c.preferred + group.spacing;
      total.flexible += c.flexible;
    } else {
      total.min = std::max(c.min + padding, total.min);
      total.preferred = std::max(c.preferred + padding, total.preferred);
      total.flexible = std::max(c.flexible, total.flexible);
    }
  }
  // The loop added a gap after each child, and the last one has none. An empty group added no gap
  // and must not lose one.
  if (alongLayout && !children.empty()) {
    total.min -= group.spacing;
    total.preferred -= group.spacing;
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

// Places the children on one axis, using the totals that CalcAlongAxis found for the same axis in
// this pass.
void SetChildrenAlongAxis(const HorizontalOrVerticalLayoutGroup& group, int axis, const LayoutSizes& totals) {
  SceneObject& object = *group.Object();
  float size = object.RectSize()[axis];
  bool control = axis == 0 ? group.childControlWidth : group.childControlHeight;
  bool expand = axis == 0 ? group.childForceExpandWidth : group.childForceExpandHeight;
  float alignment = AlignmentOnAxis(group.childAlignment, axis);
  bool alongLayout = (axis == 1) == group.IsVertical();
  float inner = size - AxisPadding(group.padding, axis);
  auto children = LayoutChildren(object);
  if (group.reverseArrangement) std::reverse(children.begin(), children.end());
  // Across the line the children do not compete for room, so each is placed by itself.
  if (!alongLayout) {
    for (SceneObject* child : children) {
      LayoutSizes c;
      ChildSizes(*child, axis, control, expand, c);
      // The child gets the inner width, but not less than its minimum, and not more than its
      // preferred size unless it is flexible. With inner 100, minimum 20 and preferred 60 it gets
      // 60, or 100 when flexible.
      float required = std::clamp(inner, c.min, c.flexible > 0 ? size : c.preferred);
      float start = StartOffset(group, axis, required);
      // A child that keeps its own size is shifted inside its slot instead: 40 wide in a slot of
      // 100, centred, moves by 30.
      if (control) SetChildAlongAxis(*child, axis, start, required);
      else SetChildAlongAxis(*child, axis, start + (required - child->Layout().sizeDelta[axis]) * alignment);
    }
    return;
  }
  float pos = axis == 0 ? float(group.padding.left) : float(group.padding.top);
  float flexibleMultiplier = 0;
  float surplus = size - totals.preferred;
  if (surplus > 0) {
    // With no flexible child to take the surplus, the whole line is aligned as one block.
    // StartOffset adds the padding itself, so it is taken out of the total first. Otherwise the
    // surplus is shared: 100 left over for a flexible total of 2 gives 50 per unit.
    if (totals.flexible == 0) pos = StartOffset(group, axis, totals.preferred - AxisPadding(group.padding, axis));
    else flexibleMultiplier = surplus / totals.flexible;
  }
  // How far the children get from minimum to preferred when room is short. With totals of 100 and
  // 200 and a size of 150 this is 0.5, so a child of 40 to 80 becomes 60. Below the minimum total
  // it stays 0 and the line overflows. Equal totals would divide by zero.
  float minMaxLerp = totals.min != totals.preferred ? Clamp01((size - totals.min) / (totals.preferred - totals.min)) : 0;
  for (SceneObject* child : children) {
    LayoutSizes c;
    ChildSizes(*child, axis, control, expand, c);
    float childSize = Lerp(c.min, c.preferred, minMaxLerp) + c.flexible * flexibleMultiplier;
    if (control) SetChildAlongAxis(*child, axis, pos, childSize);
    else SetChildAlongAxis(*child, axis, pos + (childSize - child->Layout().sizeDelta[axis]) * alignment);
    // Advances by the slot, not by the child's own size, so uncontrolled children stay evenly
    // spaced.
    pos += childSize + group.spacing;
  }
}

// --- grid

void GridCellCounts(const GridLayoutGroup& grid, int count, int& x, int& y) {
  Vec2 size = grid.Object()->RectSize();
  auto fit = [&](int axis) {
    float cellPlusSpacing = grid.cellSize[axis] + grid.spacing[axis];
    // Cells that take no room all fit on one line.
    if (cellPlusSpacing <= 0) return INT_MAX;
    // Three cells have only two gaps, so one spacing is added before dividing: a width of 320 with
    // cells of 100 and spacing 10 gives 330 / 110 = 3. The 0.001 keeps rounding from losing a cell
    // that fits exactly, and even a grid that is too narrow gets one.
    return std::max(1, int(std::floor((size[axis] - AxisPadding(grid.padding, axis) + grid.spacing[axis] + 0.001f) /
                                      cellPlusSpacing)));
  };
  if (grid.constraint == GridLayoutGroup::Constraint::FixedColumnCount) {
    x = std::max(1, grid.constraintCount);
    // Seven children in 3 columns need 3 rows. Subtracting 0.001 keeps an exact quotient such as 6
    // / 3 from being rounded up to an extra row by float error.
    y = count > x ? int(std::ceil(float(count) / float(x) - 0.001f)) : 1;
  } else if (grid.constraint == GridLayoutGroup::Constraint::FixedRowCount) {
    y = std::max(1, grid.constraintCount);
    x = count > y ? int(std::ceil(float(count) / float(y) - 0.001f)) : 1;
  } else {
    x = fit(0);
    y = fit(1);
  }
}

LayoutSizes GridSizes(const GridLayoutGroup& grid, int axis) {
  int count = static_cast<int>(LayoutChildren(*grid.Object()).size());
  int minCells = 1, preferredCells = 1;
  using C = GridLayoutGroup::Constraint;
  // A grid without a constraint can shrink to one column and prefers a square: 10 children ask for
  // 4 columns.
  if (axis == 0) {
    if (grid.constraint == C::FixedColumnCount) minCells = preferredCells = grid.constraintCount;
    else if (grid.constraint == C::FixedRowCount)
      minCells = preferredCells = int(std::ceil(float(count) / float(std::max(1, grid.constraintCount)) - 0.001f));
    else preferredCells = int(std::ceil(std::sqrt(float(count))));
  } else {
    if (grid.constraint == C::FixedColumnCount)
      minCells = int(std::ceil(float(count) / float(std::max(1, grid.constraintCount)) - 0.001f));
    else if (grid.constraint == C::FixedRowCount) minCells = grid.constraintCount;
    else {
      int x, y;
      // The rows of an unconstrained grid follow from the columns that fit its present width, so
      // this is right only once widths are set. Ten children in 3 columns need 4 rows.
      GridCellCounts(grid, count, x, y);
      minCells = int(std::ceil(float(count) / float(std::max(1, x))));
    }
    preferredCells = minCells;
  }
  float padding = AxisPadding(grid.padding, axis);
  float step = grid.cellSize[axis] + grid.spacing[axis];
  // One gap fewer than cells: 3 cells of 100 with spacing 10 and a padding of 20 in all come to 20
  // + 330 - 10 = 340. The flexible size is 0, so a grid asks for no surplus.
  return {padding + step * float(minCells) - grid.spacing[axis],
          padding + step * float(preferredCells) - grid.spacing[axis], 0};
}

void PlaceGridCells(const GridLayoutGroup& grid) {
  auto children = LayoutChildren(*grid.Object());
  int count = static_cast<int>(children.size());
  if (count == 0) return;
  int cellsX, cellsY;
  GridCellCounts(grid, count, cellsX, cellsY);
  int corner = static_cast<int>(grid.startCorner);
  // Splits the corner into two flags: cornerX counts columns from the right, cornerY counts rows
  // from the bottom.
  int cornerX = corner % 2, cornerY = corner / 2;
  int perMainAxis, actualX, actualY;
  if (grid.startAxis == GridLayoutGroup::Axis::Horizontal) {
    perMainAxis = cellsX;
    // Only the occupied cells count for alignment. Five children with room for 3 by 4 fill 3
    // columns and 2 rows, and that block is what StartOffset aligns.
    actualX = std::clamp(cellsX, 1, count);
    actualY = std::clamp(cellsY, 1, int(std::ceil(float(count) / float(perMainAxis))));
  } else {
    perMainAxis = cellsY;
    actualY = std::clamp(cellsY, 1, count);
    actualX = std::clamp(cellsX, 1, int(std::ceil(float(count) / float(perMainAxis))));
  }
  Vec2 required{float(actualX) * grid.cellSize.x + float(actualX - 1) * grid.spacing.x,
                float(actualY) * grid.cellSize.y + float(actualY - 1) * grid.spacing.y};
  Vec2 start{StartOffset(grid, 0, required.x), StartOffset(grid, 1, required.y)};
  for (int i = 0; i < count; ++i) {
    bool horizontal = grid.startAxis == GridLayoutGroup::Axis::Horizontal;
    // Child 5 with 3 cells per line lands at column 2, row 1 when filling by rows, and at column
    // 1, row 2 when filling by columns.
    int x = horizontal ? i % perMainAxis : i / perMainAxis;
    int y = horizontal ? i / perMainAxis : i % perMainAxis;
    // Mirrors within the occupied block, so with 3 columns the first child goes to column 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(*children[i], 0, start.x + (grid.cellSize.x + grid.spacing.x) * float(x), grid.cellSize.x);
    SetChildAlongAxis(*children[i], 1, start.y + (grid.cellSize.y + grid.spacing.y) * float(y), grid.cellSize.y);
  }
}

// The upward half of a pass. Fitters are skipped, as they measure their object in SetLayout.
void CalculateInputs(Component* controller, int axis) {
  auto* group = dynamic_cast<LayoutGroup*>(controller);
  if (!group || !currentSizes) return;
  LayoutSizes sizes;
  if (auto* line = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(group)) sizes = CalcAlongAxis(*line, axis);
  else if (auto* grid = dynamic_cast<GridLayoutGroup*>(group)) sizes = GridSizes(*grid, axis);
  (*currentSizes)[group].axis[axis] = sizes;
}

void SetLayout(Component* controller, int axis) {
  if (auto* line = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(controller)) {
    SetChildrenAlongAxis(*line, axis, (*currentSizes)[line].axis[axis]);
  } else if (auto* grid = dynamic_cast<GridLayoutGroup*>(controller)) {
    if (axis == 1) PlaceGridCells(*grid);  // both axes at once, when heights are known
  } else if (auto* fitter = dynamic_cast<ContentSizeFitter*>(controller)) {
    // Resizes the fitter's own object rather than its children. The other component of the size is
    // read back and kept, so fitting the height leaves the width alone.
    auto fit = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
    if (fit == ContentSizeFitter::Fit::Unconstrained) return;
    LayoutSizes sizes = LayoutSystem::SizesOf(*fitter->Object(), axis);
    Vec2 size = fitter->Object()->RectSize();
    size[axis] = fit == ContentSizeFitter::Fit::MinSize ? sizes.min : sizes.preferred;
    fitter->Object()->SetSize(size);
  }
}

}  // namespace

// What an object asks for on one axis: the largest wish among its enabled groups, texts and
// images, then the LayoutElement's overrides. Only groups contribute a minimum or flexible size of
// their own.
LayoutSizes LayoutSystem::SizesOf(const SceneObject& object, int axis) {
  LayoutSizes result;
  for (auto& c : object.Components()) {
    if (!c->IsEnabled()) continue;
    if (auto* group = dynamic_cast<LayoutGroup*>(c.get())) {
      LayoutSizes s;
      // Inside a pass a nested group was measured before its parent, so its stored result is used.
      // Outside a pass it is calculated here, going down through its children.
      if (currentSizes && currentSizes->count(group)) s = (*currentSizes)[group].axis[axis];
      else if (auto* line = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(group)) s = CalcAlongAxis(*line, axis);
      else if (auto* grid = dynamic_cast<GridLayoutGroup*>(group)) s = GridSizes(*grid, axis);
      result = {std::max(result.min, s.min), std::max(result.preferred, s.preferred), std::max(result.flexible, s.flexible)};
    } else if (auto* text = dynamic_cast<Text*>(c.get())) {
      // Text height depends on where lines break, so the object's current width is passed in for
      // y. This is why widths are finished first.
      Vec2 preferred = text->PreferredSize(axis == 0 ? 0 : object.RectSize().x);
      result.preferred = std::max(result.preferred, preferred[axis]);
    } else if (auto* image = dynamic_cast<Image*>(c.get())) {
      result.preferred = std::max(result.preferred, image->PreferredSize()[axis]);
    }
  }
  if (auto* element = object.GetComponent<LayoutElement>(); element && element->IsEnabled()) {
    float min = axis == 0 ? element->minWidth : element->minHeight;
    float preferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
    float flexible = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
    // A negative value means not set, so 0 is a real override. An override replaces the measured
    // value even when smaller: a text that prefers 80 with preferredWidth 50 gives 50. If minWidth
    // is 60, the last step raises that to 60.
    if (min >= 0) result.min = min;
    if (preferred >= 0) result.preferred = preferred;
    if (flexible >= 0) result.flexible = flexible;
  }
  result.preferred = std::max(result.preferred, result.min);
  return result;
}

void LayoutSystem::Register(Component* controller) {
  controllers_.push_back(controller);
  // Sorting waits for the next Run, so many components can register at the cost of one sort.
  // Unregister needs no new sort, since removal keeps the order.
  dirtyOrder_ = true;
}

void LayoutSystem::Unregister(Component* controller) { std::erase(controllers_, controller); }

void LayoutSystem::PlaceCanvases() {
  Camera* camera = runtime_.MainCamera();
  // Without a main camera the canvases stay where they are, and layout still runs.
  if (!camera) return;
  SceneObject& root = runtime_.Root();
  for (int i = 0; i < root.ChildCount(); ++i) {
    SceneObject* top = root.Child(i);
    for (Canvas* canvas : top->GetComponentsInChildren<Canvas>(true))
      if (canvas->IsEnabled() && canvas->IsRootCanvas()) canvas->FollowCamera(*camera, runtime_.ScreenSize());
  }
}

void LayoutSystem::RunControllers(std::vector<Component*>& controllers) {
  std::unordered_map<const LayoutGroup*, GroupSizes> sizes;
  currentSizes = &sizes;
  // Width is finished for all controllers before height begins. Within an axis the list is walked
  // backwards to measure children first, then forwards so that a parent has its size before it
  // places its children.
  for (int axis = 0; axis < 2; ++axis) {
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it) CalculateInputs(*it, axis);
    for (Component* controller : controllers) SetLayout(controller, axis);
  }
  // The table is local to this call, so the pointer must not outlive it.
  currentSizes = nullptr;
}

void LayoutSystem::Run() {
  PlaceCanvases();
  if (dirtyOrder_) {
    // Parents before children; the passes walk this order down and up.
    std::stable_sort(controllers_.begin(), controllers_.end(),
                     [](Component* a, Component* b) { return a->Object()->Depth() < b->Object()->Depth(); });
    dirtyOrder_ = false;
  }
  RunControllers(controllers_);
}

// Lays out only root and what lies below it, at once. Controllers above root do not run, so root's
// size is taken as it stands, and canvases are not placed again.
void LayoutSystem::Rebuild(SceneObject& root) {
  std::vector<Component*> inside;
  for (Component* c : controllers_)
    if (c->Object() == &root || root.IsAncestorOf(c->Object())) inside.push_back(c);
  // The copy is sorted here because controllers_ may still be waiting for the sort in Run.
  std::stable_sort(inside.begin(), inside.end(),
                   [](Component* a, Component* b) { return a->Object()->Depth() < b->Object()->Depth(); });
  RunControllers(inside);
}

}  // namespace engine
