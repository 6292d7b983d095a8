/*
 * Flattens the scene tree into a sorted list of draw items and computes a hash of what that list
 * would show. A depth-first walk carries the current batch, alpha and clip down the tree and
 * collects items into batches; the batches are then sorted as units and joined. The fingerprint
 * reads the finished list together with the live components its items point to, so the list must
 * be built first and those components must still exist.
 */
#include "engine/draw_list.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"

namespace engine {

namespace {

// The unit of sorting: items inside a batch keep the order of the walk, and other batches cannot
// come between them.
struct Batch {
  int sortingOrder = 0;
  float depth = 0;       // world z, for world items
  bool world = false;
  // Breaks ties, so batches equal in the other keys stay in the order the walk met them.
  int discovery = 0;
  std::vector<DrawItem> items;
};

struct Walker {
  Affine2D worldToScreen;
  std::vector<Batch> batches;
  int discovered = 0;

  // The reference lasts until the next push_back, which may move the batches; Walk therefore holds
  // indices.
  Batch& NewBatch(int order, bool world, float depth) {
    batches.push_back(Batch{order, depth, world, discovered++, {}});
    return batches.back();
  }

  // The inherited state is passed by value, so what an object changes reaches its descendants but
  // not its siblings. A negative batchIndex means that no canvas encloses the object.
  void Walk(SceneObject& object, int batchIndex, float alpha, bool clipped, Rect clip) {
    if (!object.ActiveInHierarchy()) return;
    Affine2D toScreen = worldToScreen * object.WorldMatrix();
    auto* canvas = object.GetComponent<Canvas>();
    // A nested canvas without overrideSorting stays in the enclosing batch. One with it gets its
    // own batch but takes the world flag from the enclosing batch, not from its own render mode.
    if (canvas && canvas->IsEnabled() && (batchIndex < 0 || canvas->overrideSorting)) {
      bool world = batchIndex < 0 ? canvas->renderMode == Canvas::RenderMode::World : batches[batchIndex].world;
      // Taken before the push, so it is the index of the batch about to be added.
      batchIndex = static_cast<int>(batches.size());
      NewBatch(canvas->sortingOrder, world, object.Position().z);
    }
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->IsEnabled()) {
      // Groups multiply: 0.5 inside 0.5 gives 0.25, whereas ignoreParentGroups restarts at the
      // group's own 0.5.
      alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    }
    bool onCanvas = batchIndex >= 0;
    auto add = [&](DrawItem::Kind kind, const Component* component, Rect local, int target) {
      DrawItem item{kind, component, &object, toScreen, local, alpha, clipped, clip, onCanvas};
      batches[target].items.push_back(item);
    };
    for (auto& c : object.Components()) {
      uint32_t bits = c->KindBits();
      // Components without engine kind bits, such as game scripts, draw nothing here.
      if (!bits || !c->IsEnabled()) continue;
      if (bits & kind::Image) {
        if (onCanvas) add(DrawItem::Kind::Image, c.get(), object.LocalRect(), batchIndex);
      } else if (bits & kind::Text) {
        auto* text = static_cast<Text*>(c.get());
        if (onCanvas || text->kind == Text::Kind::World) {
          // Off a canvas each drawable gets its own batch, so it is sorted by its own depth and
          // not by its place in the tree.
          int target = onCanvas ? batchIndex : static_cast<int>(batches.size());
          if (!onCanvas) NewBatch(0, true, object.Position().z);
          add(DrawItem::Kind::Text, text, object.HasRect() ? object.LocalRect() : Rect{-1, -0.5f, 2, 1}, target);
        }
      } else if (bits & kind::SpriteRenderer) {
        auto* sprite = static_cast<SpriteRenderer*>(c.get());
        int target = onCanvas ? batchIndex : static_cast<int>(batches.size());
        if (!onCanvas) NewBatch(sprite->sortingOrder, true, object.Position().z);
        add(DrawItem::Kind::Sprite, sprite, sprite->LocalBounds(), target);
      } else if (bits & kind::ParticleSystem) {
        int target = onCanvas ? batchIndex : static_cast<int>(batches.size());
        if (!onCanvas) NewBatch(0, true, object.Position().z);
        add(DrawItem::Kind::Particles, c.get(), {}, target);
      }
    }
    // Comes after the object's own items were added, so the mask clips its descendants but not its
    // own graphic. The clip is an upright box: a rotated mask clips to its bounding rectangle, and
    // nested masks intersect.
    if (auto* mask = object.GetComponent<Mask>(); mask && mask->IsEnabled() && object.HasRect()) {
      Rect bounds = ScreenBounds(toScreen, object.LocalRect());
      clip = clipped ? clip.Intersect(bounds) : bounds;
      clipped = true;
    }
    // Children follow their parent's items, so within a batch they come later in the list, as do
    // later siblings.
    for (int i = 0; i < object.ChildCount(); ++i)
      Walk(*object.Child(i), batchIndex, alpha, clipped, clip);
  }
};

}  // namespace

// Uses all four corners because under rotation any of them can be the extreme one. A 1 by 1 square
// turned by 45 degrees gives a box about 1.41 on each side.
Rect ScreenBounds(const Affine2D& toScreen, const Rect& local) {
  Vec2 corners[4] = {toScreen.Apply({local.x, local.y}), toScreen.Apply({local.x + local.width, local.y}),
                     toScreen.Apply({local.x, local.y + local.height}),
                     toScreen.Apply({local.x + local.width, local.y + local.height})};
  Vec2 lo = corners[0], hi = corners[0];
  for (Vec2 c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void BuildDrawList(Runtime& runtime, std::vector<DrawItem>& out) {
  out.clear();
  Camera* camera = runtime.MainCamera();
  Walker walker;
  // Without a main camera the identity is used, so world coordinates serve as screen coordinates.
  walker.worldToScreen = camera ? camera->WorldToScreen(runtime.ScreenSize()) : Affine2D{};
  walker.Walk(runtime.Root(), -1, 1, false, {});
  // World items first (lower sorting order, then farther from the camera), then canvases.
  std::stable_sort(walker.batches.begin(), walker.batches.end(), [](const Batch& a, const Batch& b) {
    // For example, world batches of order 0 at z 5 and z 2 come out in that order, then a world
    // batch of order 1, then the canvases, even one of order -1. Depth is not compared between
    // canvases.
    if (a.world != b.world) return a.world;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.world && a.depth != b.depth) return a.depth > b.depth;
    return a.discovery < b.discovery;
  });
  for (auto& batch : walker.batches)
    for (auto& item : batch.items) out.push_back(item);
}

namespace {

// FNV-1a over the bytes of each value.
struct Digest {
  uint64_t value = 14695981039346656037ull;

  void Bytes(const void* data, size_t size) {
    auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& v) {
    // Hashing raw bytes suits plain values; a struct with padding would bring in indeterminate
    // bytes, so colours and rectangles are added field by field.
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Add(const std::string& text) {
    // The length goes first so that "ab" then "c" differs from "a" then "bc".
    Add(text.size());
    Bytes(text.data(), text.size());
  }
  void Add(const Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
  void Add(const Rect& r) { Add(r.x), Add(r.y), Add(r.width), Add(r.height); }
  // A sprite counts by its id, with 0 for none; new pixels under the same id do not change the
  // hash.
  void Add(const Sprite& sprite) { Add(sprite ? sprite->id : 0); }
};

void AddImage(Digest& d, const Image& image, const SceneObject& object) {
  d.Add(image.sprite), d.Add(image.color), d.Add(image.preserveAspect), d.Add(image.type);
  d.Add(image.fillMethod), d.Add(image.fillOrigin), d.Add(image.fillClockwise), d.Add(image.fillAmount);
  // This setting lives on the Mask, not the Image, so it has to be fetched from the object.
  auto* mask = object.GetComponent<Mask>();
  d.Add(mask && mask->IsEnabled() && !mask->showMaskGraphic);
}

void AddText(Digest& d, const Text& text) {
  d.Add(text.kind), d.Add(text.text), d.Add(text.isRightToLeft), d.Add(text.forceFix), d.Add(text.DrawnFontSize());
  d.Add(text.bold), d.Add(text.alignment), d.Add(text.wrap), d.Add(text.bestFit), d.Add(text.minSize);
  d.Add(text.lineSpacing), d.Add(text.color), d.Add(text.gradient), d.Add(text.gradientTop), d.Add(text.gradientBottom);
}

void AddParticles(Digest& d, const ParticleSystem& particles) {
  d.Add(particles.sprite);
  d.Add(particles.Particles().size());
  for (const ParticleSystem::Particle& p : particles.Particles()) d.Add(p.position.x), d.Add(p.position.y), d.Add(p.size), d.Add(p.color);
}

}  // namespace

// A property that affects drawing must be added here or in the helpers, or a change to it leaves
// the value the same. Component addresses are mixed in, so values are comparable only within one
// run.
uint64_t FrameFingerprint(Runtime& runtime, const std::vector<DrawItem>& items) {
  Digest d;
  Camera* camera = runtime.MainCamera();
  d.Add(camera ? camera->backgroundColor : Color::Black());
  d.Add(runtime.Colours().Identity());
  d.Add(runtime.ScreenSize().x), d.Add(runtime.ScreenSize().y);
  d.Add(items.size());
  for (const DrawItem& item : items) {
    d.Add(item.kind), d.Add(item.component);
    const Affine2D& m = item.toScreen;
    d.Add(m.a), d.Add(m.b), d.Add(m.c), d.Add(m.d), d.Add(m.tx), d.Add(m.ty);
    d.Add(item.localRect), d.Add(item.alpha), d.Add(item.clipped);
    // The flag is already hashed, so an unclipped item's unused rectangle can be left out.
    if (item.clipped) d.Add(item.clip);
    switch (item.kind) {
      case DrawItem::Kind::Image:
        AddImage(d, static_cast<const Image&>(*item.component), *item.object);
        break;
      case DrawItem::Kind::Text:
        AddText(d, static_cast<const Text&>(*item.component));
        break;
      case DrawItem::Kind::Sprite: {
        auto& sprite = static_cast<const SpriteRenderer&>(*item.component);
        d.Add(sprite.sprite), d.Add(sprite.color), d.Add(sprite.flipX), d.Add(sprite.flipY);
        break;
      }
      case DrawItem::Kind::Particles:
        AddParticles(d, static_cast<const ParticleSystem&>(*item.component));
        break;
    }
  }
  return d.value;
}

}  // namespace engine
