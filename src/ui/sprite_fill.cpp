/*
 * Sets the object's x scale once, at start, so that its sprite spans the visible width; y and z
 * keep their scale, and later changes of screen or camera are not followed.
 */
#include "ui/sprite_fill.h"

#include "engine/world/camera.h"
#include "engine/world/sprite_renderer.h"

namespace lex {

void SpriteFill::Start() {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  auto* renderer = Object()->GetComponent<engine::SpriteRenderer>();
  engine::Camera* camera = runtime ? runtime->MainCamera() : nullptr;
  if (!renderer || !renderer->sprite || !camera) return;
  float spriteWidth = renderer->sprite->WorldSize().x;
  engine::Vec2 screen = runtime->ScreenSize();
  if (spriteWidth <= 0 || screen.y <= 0) return;
  // Twice orthographicSize is the visible height. A size of 5 on a 1080 by 1920 screen gives 10 /
  // 1920 * 1080 = 5.625 units of width.
  float visibleWidth = 2 * camera->orthographicSize / screen.y * screen.x;
  engine::Vec3 scale = Object()->LocalScale();
  Object()->SetLocalScale({visibleWidth / spriteWidth, scale.y, scale.z});
}

}  // namespace lex
