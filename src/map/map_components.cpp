/*
 * Binds the map's component names, as scene and template files write them, to their classes and to
 * the code that fills their fields. Kinds with scene values get a reader lambda, which stores
 * templates and plain values directly and passes object references through small setters. The
 * debug hooks are registered in the same call.
 */
#include "map/map_components.h"

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "map/daily_level_controller.h"
#include "map/drag_camera.h"
#include "map/map_controller.h"
#include "map/map_debug_hooks.h"
#include "map/map_level.h"
#include "map/map_taps.h"
#include "map/path_creator.h"
#include "map/upgrade_item.h"
#include "map/upgrade_items_controller.h"
#include "map/vip_level.h"

namespace lex {

namespace {

// The setter holds a reference to the field itself, not a copy, so it must not be called after the
// component is gone.
auto ObjectInto(engine::Ref<engine::SceneObject>& field) {
  return [&field](engine::SceneObject* object) { field = object; };
}

}  // namespace

void RegisterMapComponents(engine::ComponentRegistry& registry) {
  registry.Register<PathCreator>("PathCreator", [](PathCreator& c, engine::FieldReader& f) {
    c.levelTemplate = f.TemplateField("levelTemplate");
    c.fogBlockTemplate = f.TemplateField("fogBlockTemplate");
    f.Object("userPin", ObjectInto(c.userPin));
    f.Object("tempLevels", ObjectInto(c.tempLevels));
  });
  registry.Register<DragCamera>("DragCamera", [](DragCamera& c, engine::FieldReader& f) {
    f.Object("mapsContainer", ObjectInto(c.mapsContainer));
    f.Object("arrowButt", ObjectInto(c.arrowButt));
    // The current values go along as defaults, so a scene that omits them keeps the header's speed
    // and sea colour.
    c.FORCE = f.Float("FORCE", c.FORCE);
    c.seaColor = f.ColorValue("seaColor", c.seaColor);
  });
  // Registered without a reader: this kind takes no scene values here.
  registry.Register<MapLevel>("MapLevel");
  registry.Register<MapTaps>("MapTaps");
  registry.Register<UpgradeItemsController>("UpgradeItemsController", [](UpgradeItemsController& c, engine::FieldReader& f) {
    c.blankBallTemplate = f.TemplateField("blankBallTemplate");
  });
  registry.Register<UpgradeItem>("UpgradeItem");
  registry.Register<DailyLevelController>("DailyLevelController", [](DailyLevelController& c, engine::FieldReader& f) {
    f.Object("dailyButton", ObjectInto(c.dailyButton));
  });
  registry.Register<VIPLevel>("VIPLevel");
  registry.Register<MapController>("MapController", [](MapController& c, engine::FieldReader& f) {
    f.Object("backgroundObj", ObjectInto(c.backgroundObj));
    f.Object("mapContainer", ObjectInto(c.mapContainer));
  });
  RegisterMapDebugHooks();
}

}  // namespace lex
