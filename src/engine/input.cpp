/*
 * Queues what the front end reports and plays it back once per frame in Dispatch. A pointer event
 * is hit-tested against a freshly built draw list, turned into a PointerEvent, and delivered to
 * the nearest listening object at or above the hit. The press, click and drag targets are chosen
 * on the way down and kept until the up, so one gesture stays with the objects it began on.
 * Targets, hover chain and focus are held as Refs, since handlers may change the scene between
 * events.
 */
#include "engine/input.h"

#include <algorithm>
#include <cmath>

#include "engine/draw_list.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/world/camera.h"

namespace engine {

namespace {

// The first object from `object` up whose components listen to `kind`.
SceneObject* FindHandler(SceneObject* object, uint32_t kind) {
  // Kinds are bits of a mask, and disabled components do not count, so an event passes through an
  // object whose listeners are switched off and reaches its parent.
  for (SceneObject* o = object; o; o = o->Parent())
    for (auto& c : o->Components())
      if (c->IsEnabled() && (c->PointerEvents() & kind)) return o;
  return nullptr;
}

// Calls the enabled components of this one object that listen to the kind; finding the right
// object is FindHandler's work. Both Refs are tested again before each call, because an earlier
// handler may have destroyed the object or a listener.
template <class Call>
void Deliver(SceneObject* object, uint32_t kind, Call&& call) {
  if (!object) return;
  Ref<SceneObject> alive(object);
  // Copy the list: a handler may add or remove components.
  std::vector<Ref<Component>> listeners;
  for (auto& c : object->Components())
    if (c->IsEnabled() && (c->PointerEvents() & kind)) listeners.emplace_back(c.get());
  for (auto& listener : listeners)
    if (alive && listener) call(*listener);
}

// The object and its parents, innermost first. The object without a parent, the scene root, is
// left out.
std::vector<Ref<SceneObject>> Chain(SceneObject* object) {
  std::vector<Ref<SceneObject>> chain;
  for (SceneObject* o = object; o && o->Parent(); o = o->Parent()) chain.emplace_back(o);
  return chain;
}

}  // namespace

InputField* InputRouter::FocusedField() const { return focused_.get(); }
void InputRouter::SetFocusedField(InputField* field) { focused_ = field; }

void InputRouter::PointerDown(Vec2 screen, int id) { pending_.push_back({Pending::Kind::Down, screen, id, {}}); }
void InputRouter::PointerMove(Vec2 screen, int id) { pending_.push_back({Pending::Kind::Move, screen, id, {}}); }
void InputRouter::PointerUp(Vec2 screen, int id) { pending_.push_back({Pending::Kind::Up, screen, id, {}}); }
void InputRouter::Scroll(Vec2 screen, float notches) {
  // Key::Tab only fills the slot before notches; a scroll never reads it.
  pending_.push_back({Pending::Kind::Scroll, screen, 0, {}, Key::Tab, notches});
}
void InputRouter::BackKey() { pending_.push_back({Pending::Kind::Back, {}, 0, {}}); }
void InputRouter::TypeText(std::string text) { pending_.push_back({Pending::Kind::Text, {}, 0, std::move(text)}); }
void InputRouter::Backspace() { pending_.push_back({Pending::Kind::Backspace, {}, 0, {}}); }
void InputRouter::ReturnKey() { pending_.push_back({Pending::Kind::Return, {}, 0, {}}); }
void InputRouter::NavigationKey(Key key) { pending_.push_back({Pending::Kind::Navigation, {}, 0, {}, key}); }

Vec3 InputRouter::WorldPointUnderPointer() const {
  Camera* camera = runtime_.MainCamera();
  // Without a main camera the screen position itself is returned, with z at 0.
  return camera ? camera->ScreenToWorldPoint(position_, runtime_.ScreenSize()) : Vec3{position_.x, position_.y, 0};
}

// Builds a whole draw list on each call, so keep the answer instead of asking repeatedly.
bool InputRouter::IsPointerOverUI() const { return HitTest(position_) != nullptr; }

SceneObject* InputRouter::HitTest(Vec2 screen) const {
  std::vector<DrawItem> items;
  BuildDrawList(runtime_, items);
  // The last item drawn is on top, so the first one to pass the tests from the back is the one
  // touched. A failed test moves on to what lies behind.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // This test must come before the cast: only image and text items are treated as Graphics.
    if (it->kind != DrawItem::Kind::Image && it->kind != DrawItem::Kind::Text) continue;
    auto* graphic = static_cast<const Graphic*>(it->component);
    if (!graphic->raycastTarget || !it->onCanvas) continue;
    // The clip is in screen pixels and is compared directly, while localRect needs the point taken
    // back through the inverse matrix.
    if (it->clipped && !it->clip.Contains(screen)) continue;
    const Affine2D& m = it->toScreen;
    // The determinant is the area scale. A width scaled to 0 gives 0 and has no inverse, while a
    // scale of 0.01 on both axes gives 0.0001 and can still be touched.
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-9f) continue;  // scaled to nothing: nothing to touch
    if (!it->localRect.Contains(it->toScreen.Inverse().Apply(screen))) continue;
    if (!CanvasGroup::BlocksRaycasts(*it->object)) continue;
    return it->object;
  }
  return nullptr;
}

PointerEvent InputRouter::MakeEvent(const Pending& e, SceneObject* hit) {
  PointerEvent event;
  event.pointerId = e.pointerId;
  // The order matters: delta needs the old position_, and WorldPointUnderPointer reads the new
  // one. Going from (100, 50) to (110, 45) gives a delta of (10, -5).
  event.delta = e.position - position_;
  event.position = e.position;
  position_ = e.position;
  event.worldPosition = WorldPointUnderPointer();
  event.hit = hit;
  event.pressed = pressTarget_.get();
  return event;
}

void InputRouter::Dispatch() {
  // Only what belongs to a single frame is cleared; held_ and position_ carry over. A down and an
  // up in one frame leave both flags set and held_ false.
  wentDown_ = wentUp_ = backPressed_ = false;
  typed_.clear();
  keysDown_ = 0;
  std::vector<Pending> events;
  // The queue is swapped out first, so events that handlers add wait for the next Dispatch and do
  // not disturb this loop.
  events.swap(pending_);
  for (const Pending& e : events) {
    switch (e.kind) {
      case Pending::Kind::Down: HandleDown(e); break;
      case Pending::Kind::Move: HandleMove(e); break;
      case Pending::Kind::Up: HandleUp(e); break;
      case Pending::Kind::Back: backPressed_ = true; break;
      // Focus is looked up per event, so a change made by an earlier event in the queue already
      // decides where later text goes.
      case Pending::Kind::Text: if (focused_) focused_->Type(e.text); else typed_ += e.text; break;
      case Pending::Kind::Backspace: if (focused_) focused_->Backspace(); else PressKey(Key::Backspace); break;
      case Pending::Kind::Return: if (focused_) focused_->Submit(); else PressKey(Key::Return); break;
      case Pending::Kind::Navigation: PressKey(e.key); break;
      case Pending::Kind::Scroll: HandleScroll(e); break;
    }
  }
}

// Only the difference between the two chains hears anything. Moving from a/b to a/c sends exit to
// b and enter to c, and a hears nothing. Exits run from the inside out, enters from the outside
// in. A null hit gives an empty chain, so everything hovered gets its exit.
void InputRouter::UpdateHover(SceneObject* hit, PointerEvent& event) {
  auto now = Chain(hit);
  auto contains = [](const std::vector<Ref<SceneObject>>& list, SceneObject* o) {
    return std::any_of(list.begin(), list.end(), [o](auto& r) { return r.get() == o; });
  };
  for (auto& old : hovered_)
    if (old && !contains(now, old.get()))
      Deliver(old.get(), kPointerExit, [&](Component& c) { c.OnPointerExit(event); });
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (*it && !contains(hovered_, it->get()))
      Deliver(it->get(), kPointerEnter, [&](Component& c) { c.OnPointerEnter(event); });
  hovered_ = std::move(now);
}

void InputRouter::HandleDown(const Pending& e) {
  SceneObject* hit = HitTest(e.position);
  PointerEvent event = MakeEvent(e, hit);
  held_ = true;
  wentDown_ = true;
  UpdateHover(hit, event);
  // The three targets are searched separately and may differ: a button inside a scrolling list can
  // take the press and the click while the list takes the drag.
  pressTarget_ = FindHandler(hit, kPointerDown);
  clickTarget_ = FindHandler(hit, kPointerClick);
  dragTarget_ = FindHandler(hit, kPointerDrag);
  // Pressing anything but the focused field itself, empty space included, ends the typing.
  if (focused_ && clickTarget_.get() != focused_->Object()) focused_->Unfocus();
  // MakeEvent ran before the new target was known, so pressed is set again here.
  event.pressed = pressTarget_.get();
  Deliver(pressTarget_.get(), kPointerDown, [&](Component& c) { c.OnPointerDown(event); });
}

void InputRouter::HandleMove(const Pending& e) {
  SceneObject* hit = HitTest(e.position);
  PointerEvent event = MakeEvent(e, hit);
  UpdateHover(hit, event);
  if (held_ && dragTarget_) Deliver(dragTarget_.get(), kPointerDrag, [&](Component& c) { c.OnDrag(event); });
}

void InputRouter::HandleScroll(const Pending& e) {
  SceneObject* hit = HitTest(e.position);
  PointerEvent event;
  event.position = e.position;
  // The wheel has no travel in pixels, so delta.y carries the notches.
  event.delta = {0, e.notches};
  event.worldPosition = WorldPointUnderPointer();
  event.hit = hit;
  Deliver(FindHandler(hit, kPointerScroll), kPointerScroll, [&](Component& c) { c.OnScroll(event); });
}

void InputRouter::HandleUp(const Pending& e) {
  SceneObject* hit = HitTest(e.position);
  PointerEvent event = MakeEvent(e, hit);
  held_ = false;
  wentUp_ = true;
  // The up goes to the object that took the down, wherever the pointer is now, so a pressed look
  // can be undone after sliding off.
  Deliver(pressTarget_.get(), kPointerUp, [&](Component& c) { c.OnPointerUp(event); });
  SceneObject* clickHere = FindHandler(hit, kPointerClick);
  // Handlers are compared, not hits: down on a button's icon and up on its label still clicks. The
  // null test keeps a press and release over nothing from counting as a match.
  if (clickTarget_ && clickHere == clickTarget_.get())
    Deliver(clickHere, kPointerClick, [&](Component& c) { c.OnPointerClick(event); });
  if (e.pointerId != 0) UpdateHover(nullptr, event);  // a lifted finger hovers nothing
  pressTarget_ = clickTarget_ = dragTarget_ = nullptr;
}

}  // namespace engine
