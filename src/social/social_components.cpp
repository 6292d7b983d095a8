/*
 * Ties the component names used in scene files to their classes and hands LeaderboardDialog its
 * three scene values. The debug hooks are registered in the same call, so one call sets up both.
 */
#include "social/social_components.h"

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "social/dynamic_link_controller.h"
#include "social/leaderboard_dialog.h"
#include "social/social_debug_hooks.h"

namespace lex {

void RegisterSocialComponents(engine::ComponentRegistry& registry) {
  registry.Register<DynamicLinkController>("DynamicLinkController");
  registry.Register<LeaderboardDialog>("LeaderboardDialog", [](LeaderboardDialog& c, engine::FieldReader& f) {
    f.Object("grid", [&c](engine::SceneObject* o) { c.grid = o; });
    c.rowPrefab = f.TemplateField("rowPrefab");
    c.userImg = f.SpriteField("userImg");
  });
  RegisterSocialDebugHooks();
}

}  // namespace lex
