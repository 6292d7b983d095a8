/*
 * Hangs small sprites on a map node as named children and shows them according to the colour-blind
 * option. Marking creates or updates a child, while Follow only switches existing ones, so nodes
 * must be marked before Follow has an effect.
 */
#include "map/node_marks.h"

#include <string>

#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/world/sprite_renderer.h"
#include "ui/comfort.h"

namespace lex {

namespace {

// Badges sit on the node's upper corners, clear of its number; the ring is centred on the disc.
constexpr engine::Vec3 kStateBadgeAt{0.22f, 0.2f, -0.02f};
constexpr engine::Vec3 kGoldBadgeAt{-0.22f, 0.2f, -0.02f};
constexpr engine::Vec3 kRingAt{0, 0.02f, -0.015f};

// Looks the mark up by name before creating it, so marking a node again swaps the sprite and
// position instead of stacking a second child.
void Place(engine::SceneObject* node, const char* name, const std::string& sprite, engine::Vec3 at) {
  engine::Runtime* runtime = node->OwnerRuntime();
  if (!runtime) return;
  engine::SceneObject* mark = node->Find(name);
  if (!mark) mark = runtime->CreateObject(name, node);
  auto* renderer = mark->GetComponent<engine::SpriteRenderer>();
  if (!renderer) renderer = mark->AddComponent<engine::SpriteRenderer>();
  renderer->sprite = runtime->Assets().GetSprite(sprite);
  mark->SetLocalPosition(at);
  // Marks are created even with the option off, only hidden, so that Follow can show them later.
  mark->SetActive(Comfort::Current().colourBlindSafe);
}

}  // namespace

const char* NodeMarks::SpriteOf(NodeState state) {
  switch (state) {
    case NodeState::Done: return "Maps/node_mark_done";
    case NodeState::Current: return "Maps/node_mark_current";
    case NodeState::Locked: break;
  }
  // Locked also serves as the fallback for a value outside the enum.
  return "Maps/node_mark_locked";
}

void NodeMarks::MarkState(engine::SceneObject* node, NodeState state) {
  if (!node) return;
  Place(node, kStateMark, SpriteOf(state), state == NodeState::Current ? kRingAt : kStateBadgeAt);
}

void NodeMarks::MarkGold(engine::SceneObject* node) {
  if (node) Place(node, kGoldMark, kGoldSprite, kGoldBadgeAt);
}

void NodeMarks::Follow(engine::SceneObject* node, bool colourBlindSafe) {
  if (!node) return;
  for (const char* name : {kStateMark, kGoldMark})
    if (engine::SceneObject* mark = node->Find(name)) mark->SetActive(colourBlindSafe);
}

}  // namespace lex
