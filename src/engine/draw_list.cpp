#include "engine/draw_list.h"

#include <algorithm>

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

struct Batch {
  int sortingOrder = 0;
  float depth = 0;       // world z, for world items
  bool world = false;
  int discovery = 0;
  std::vector<DrawItem> items;
};

struct Walker {
  Affine2D worldToScreen;
  std::vector<Batch> batches;
  int discovered = 0;

  Batch& NewBatch(int order, bool world, float depth) {
    batches.push_back(Batch{order, depth, world, discovered++, {}});
    return batches.back();
  }

  void Walk(SceneObject& object, int batchIndex, float alpha, bool clipped, Rect clip) {
    if (!object.ActiveInHierarchy()) return;
    Affine2D toScreen = worldToScreen * object.WorldMatrix();
    auto* canvas = object.GetComponent<Canvas>();
    if (canvas && canvas->IsEnabled() && (batchIndex < 0 || canvas->overrideSorting)) {
      bool world = batchIndex < 0 ? canvas->renderMode == Canvas::RenderMode::World : batches[batchIndex].world;
      batchIndex = static_cast<int>(batches.size());
      NewBatch(canvas->sortingOrder, world, object.Position().z);
    }
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->IsEnabled()) {
      alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    }
    bool onCanvas = batchIndex >= 0;
    auto add = [&](DrawItem::Kind kind, const Component* component, Rect local, int target) {
      DrawItem item{kind, component, &object, toScreen, local, alpha, clipped, clip, onCanvas};
      batches[target].items.push_back(item);
    };
    for (auto& c : object.Components()) {
      uint32_t bits = c->KindBits();
      if (!bits || !c->IsEnabled()) continue;
      if (bits & kind::Image) {
        if (onCanvas) add(DrawItem::Kind::Image, c.get(), object.LocalRect(), batchIndex);
      } else if (bits & kind::Text) {
        auto* text = static_cast<Text*>(c.get());
        if (onCanvas || text->kind == Text::Kind::World) {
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
    if (auto* mask = object.GetComponent<Mask>(); mask && mask->IsEnabled() && object.HasRect()) {
      Rect bounds = ScreenBounds(toScreen, object.LocalRect());
      clip = clipped ? clip.Intersect(bounds) : bounds;
      clipped = true;
    }
    for (int i = 0; i < object.ChildCount(); ++i)
      Walk(*object.Child(i), batchIndex, alpha, clipped, clip);
  }
};

}  // namespace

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
  walker.worldToScreen = camera ? camera->WorldToScreen(runtime.ScreenSize()) : Affine2D{};
  walker.Walk(runtime.Root(), -1, 1, false, {});
  // World items first (lower sorting order, then farther from the camera), then canvases.
  std::stable_sort(walker.batches.begin(), walker.batches.end(), [](const Batch& a, const Batch& b) {
    if (a.world != b.world) return a.world;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.world && a.depth != b.depth) return a.depth > b.depth;
    return a.discovery < b.discovery;
  });
  for (auto& batch : walker.batches)
    for (auto& item : batch.items) out.push_back(item);
}

}  // namespace engine
