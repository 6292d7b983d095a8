/*
 * Each frame turns key presses into focus moves and clicks on the buttons of one dialog: the last
 * active child of the dialog canvas that has a reachable button. That list is rebuilt from the
 * scene on each request, so the focused button and the ring object are the only state kept between
 * frames. Update handles the moving keys first, then Return, and ends with ShowRing, which also
 * drops a focus that is no longer in the list.
 */
#include "ui/dialog_keys.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"

namespace lex {

namespace {

constexpr const char* kRingSprite = "UI/Buttons/focus_ring";
constexpr float kRingMargin = 14;  // canvas units around the button

struct Placed {
  engine::Button* button;
  engine::Vec2 centre;   // world
  float height;          // world
};

// The centre is the midpoint of opposite corners 0 and 2, and the height runs from corner 0 to
// corner 1, so those two must be the ends of one vertical side. Corners (0,0), (0,40), (100,40),
// (100,0) give centre (50,20) and height 40.
Placed PlaceOf(engine::Button* button) {
  engine::Vec2 corners[4];
  button->Object()->WorldCorners(corners);
  engine::Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  return {button, centre, std::abs(corners[1].y - corners[0].y)};
}

// Without a manager the answer is right to left, the same fallback IsRTL uses when the current
// language is not loaded.
bool RightToLeft() { return !LocalizationManager::Instance() || LocalizationManager::Instance()->IsRTL(); }

// Reading order: rows from the top, and along each row in the edition's direction.
bool ReadsBefore(const Placed& a, const Placed& b) {
  // Centres within half the smaller height count as one row. Heights 40 and 60 give a limit of 20,
  // so centres at y 100 and 115 are ordered by x, while 100 and 125 are ordered by y. World y
  // grows upwards, so the larger y comes first.
  const float sameRow = std::min(a.height, b.height) * 0.5f;
  if (std::abs(a.centre.y - b.centre.y) > sameRow) return a.centre.y > b.centre.y;
  return RightToLeft() ? a.centre.x > b.centre.x : a.centre.x < b.centre.x;
}

// Filters out buttons that a tap could not press: switched off, hidden, inside a blocked canvas
// group, or with an image that ignores raycasts. A button without an Image passes.
bool Reachable(const engine::Button* button) {
  const engine::SceneObject* object = button->Object();
  if (!button->interactable || !object->ActiveInHierarchy() || !engine::CanvasGroup::IsInteractable(*object)) return false;
  const auto* image = object->GetComponent<engine::Image>();
  return !image || image->raycastTarget;
}

std::vector<engine::Button*> ButtonsUnder(const engine::SceneObject& dialog) {
  std::vector<engine::Button*> buttons = dialog.GetComponentsInChildren<engine::Button>();
  std::erase_if(buttons, [](engine::Button* b) { return !Reachable(b); });
  // Positions are measured once before sorting, so the comparator does not fetch corners again.
  // The stable sort leaves buttons at equal places in the order the hierarchy gave them.
  std::vector<Placed> placed;
  for (engine::Button* b : buttons) placed.push_back(PlaceOf(b));
  std::stable_sort(placed.begin(), placed.end(), ReadsBefore);
  buttons.clear();
  for (const Placed& p : placed) buttons.push_back(p.button);
  return buttons;
}

// How far `to` lies from `from` in the arrow's direction, or a negative number when it lies
// the other way. Sideways distance counts double, so the arrow keeps to its line.
float DistanceAlong(const Placed& from, const Placed& to, engine::Key key) {
  // For Right, a button at offset (100,30) scores 100 + 2 * 30 = 160, so one at (150,0) wins with
  // 150 although it is further along.
  const engine::Vec2 d{to.centre.x - from.centre.x, to.centre.y - from.centre.y};
  float along = 0, across = 0;
  switch (key) {
    case engine::Key::Up: along = d.y, across = d.x; break;
    case engine::Key::Down: along = -d.y, across = d.x; break;
    case engine::Key::Right: along = d.x, across = d.y; break;
    case engine::Key::Left: along = -d.x, across = d.y; break;
    default: return -1;
  }
  // The small threshold keeps rounding from letting Up or Down jump to a button at the same
  // height.
  if (along <= 1e-4f) return -1;
  return along + 2 * std::abs(across);
}

}  // namespace

std::vector<engine::Button*> DialogKeys::ButtonsOfNewestDialog() {
  DialogController* dialogs = DialogController::instance.get();
  engine::SceneObject* canvas = dialogs ? dialogs->dialogCanvas.get() : nullptr;
  if (!canvas || !dialogs->IsDialogActive()) return {};
  // Later children are drawn on top, so the walk starts at the end. An active child without a
  // reachable button is passed over, and the one beneath it gets the keys.
  for (int i = canvas->ChildCount() - 1; i >= 0; --i) {
    const engine::SceneObject* dialog = canvas->Child(i);
    if (!dialog->ActiveInHierarchy()) continue;
    std::vector<engine::Button*> buttons = ButtonsUnder(*dialog);
    if (!buttons.empty()) return buttons;
  }
  return {};
}

void DialogKeys::Update() {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  if (!runtime) return;
  const engine::InputRouter& input = runtime->Input();
  for (engine::Key key : {engine::Key::Tab, engine::Key::BackTab, engine::Key::Up, engine::Key::Down,
                          engine::Key::Left, engine::Key::Right})
    if (input.KeyWentDown(key)) MoveFocus(key);
  // Checked after the moves, so Enter in the same frame as Tab presses the button just reached.
  if (input.KeyWentDown(engine::Key::Return)) PressFocused();
  // Runs even without a key press, so the ring goes away as soon as the dialog closes or the
  // button stops being reachable.
  ShowRing();
}

// The result tells whether there was a dialog with buttons, not whether the focus moved: an arrow
// with nothing in its direction still returns true.
bool DialogKeys::MoveFocus(engine::Key key) {
  std::vector<engine::Button*> buttons = ButtonsOfNewestDialog();
  if (buttons.empty()) return false;
  auto at = std::find(buttons.begin(), buttons.end(), focused_.get());
  const int count = static_cast<int>(buttons.size());
  // A focus left in another dialog counts as none here. The backward keys then start at the last
  // button and the others at the first.
  if (at == buttons.end()) {
    focused_ = key == engine::Key::BackTab || key == engine::Key::Up || key == engine::Key::Left ? buttons.back()
                                                                                                  : buttons.front();
  } else if (key == engine::Key::Tab || key == engine::Key::BackTab) {
    // One step back is written as count - 1 so the remainder is never negative: with 3 buttons,
    // BackTab at index 0 gives (0 + 2) % 3 = 2.
    const int step = key == engine::Key::Tab ? 1 : count - 1;
    focused_ = buttons[(static_cast<int>(at - buttons.begin()) + step) % count];
  } else if (engine::Button* next = Nearest(buttons, key)) {
    focused_ = next;
  }
  ShowRing();
  return true;
}

// Needs a focused button, since its place is read at once; MoveFocus calls this only after finding
// the focus in the list. On equal distances the button earlier in reading order stays.
engine::Button* DialogKeys::Nearest(const std::vector<engine::Button*>& buttons, engine::Key key) const {
  const Placed from = PlaceOf(focused_.get());
  engine::Button* best = nullptr;
  float bestDistance = 0;
  for (engine::Button* candidate : buttons) {
    if (candidate == focused_.get()) continue;
    const float distance = DistanceAlong(from, PlaceOf(candidate), key);
    if (distance >= 0 && (!best || distance < bestDistance)) best = candidate, bestDistance = distance;
  }
  return best;
}

bool DialogKeys::PressFocused() {
  std::vector<engine::Button*> buttons = ButtonsOfNewestDialog();
  if (buttons.empty()) return false;
  const bool focusedHere = std::find(buttons.begin(), buttons.end(), focused_.get()) != buttons.end();
  if (!focusedHere && buttons.size() > 1) return MoveFocus(engine::Key::Tab);  // show where Enter would go first
  // A lone button is pressed without having the focus. Nothing uses the button after Click,
  // because its listeners may close the dialog.
  engine::Button* button = focusedHere ? focused_.get() : buttons.front();
  button->Click();
  return true;
}

void DialogKeys::ShowRing() {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  // The scene is searched only while something has the focus.
  std::vector<engine::Button*> buttons = focused_ ? ButtonsOfNewestDialog() : std::vector<engine::Button*>{};
  const bool shown = focused_ && std::find(buttons.begin(), buttons.end(), focused_.get()) != buttons.end();
  if (!shown) {
    // Forgetting the focus makes the next key start at an end of the list instead of at a button
    // that has gone.
    focused_ = nullptr;
    if (ring_) ring_->SetActive(false);
    return;
  }
  // The ring is made on first need and then moved from button to button. As a child of the button
  // it is destroyed along with it, and a new one is made the next time.
  if (!ring_ && runtime) {
    ring_ = runtime->CreateObject("focus_ring", nullptr, true);
    auto* image = ring_->AddComponent<engine::Image>();
    image->sprite = runtime->Assets().GetSprite(kRingSprite);
    image->type = engine::Image::Type::Sliced;
    // The ring covers the whole button, so as a raycast target it would take the button's taps.
    image->raycastTarget = false;
  }
  if (!ring_) return;
  engine::SceneObject* target = focused_->Object();
  if (ring_->Parent() != target) ring_->SetParent(target, false);
  // Last among the siblings, so it is drawn over the button's other children.
  ring_->SetAsLastSibling();
  engine::RectLayout& layout = ring_->Layout();
  layout.anchorMin = {0, 0};
  layout.anchorMax = {1, 1};
  layout.pivot = {0.5f, 0.5f};
  // With the anchors stretched to the parent, the offsets push each edge out by the margin: a 100
  // by 40 button gets a ring of 128 by 68.
  layout.SetOffsets({-kRingMargin, -kRingMargin}, {kRingMargin, kRingMargin});
  ring_->SetLocalPosition({0, 0, 0});
  ring_->SetLocalScale({1, 1, 1});
  ring_->SetActive(true);
}

}  // namespace lex
