/*
 * Registers the component kinds of the app layer under the names used in scene data, each with a
 * function that copies its fields from a FieldReader into the new component. Kinds registered
 * without such a function read no fields. References to scene objects are mostly handed over
 * through callbacks that store them in the component. The debug hooks of this layer are registered
 * in the same call.
 */
#include "app/game_components.h"

#include "app/app_debug_hooks.h"

#include "app/game_manager.h"
#include "app/hud_controller.h"
#include "app/scene_load.h"
#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace lex {

namespace {

// A persistent holder with no state of its own: it keeps its object alive across scene loads.
class PlayerData : public engine::ComponentOf<PlayerData, GameBehaviour>, public SingleInstance<PlayerData> {
 public:
  std::string KindName() const override { return "PlayerData"; }
  // Registering the single instance is all this component does; the result is ignored because
  // nothing else depends on it.
  void Awake() override { RegisterInstance(this); }
};

}  // namespace

void RegisterAppComponents(engine::ComponentRegistry& registry) {
  registry.Register<HUDController>("HUDController", [](HUDController& h, engine::FieldReader& f) {
    // The list arrives as raw pointers and is assigned element by element, which replaces whatever
    // hudContainers held.
    f.Objects("hudContainers", [&h](std::vector<engine::SceneObject*> groups) {
      h.hudContainers.assign(groups.begin(), groups.end());
    });
    f.Object("HUDCanvas", [&h](engine::SceneObject* o) { h.HUDCanvas = o; });
    h.packIconPrefab = f.TemplateField("packIconPrefab");
  });
  registry.Register<SceneLoad>("SceneLoad", [](SceneLoad& c, engine::FieldReader& f) {
    f.ComponentRef("fillText", c.fillText);
    f.ComponentRef("loadingSlider", c.loadingSlider);
  });
  registry.Register<LoadingScene>("LoadingScene");
  registry.Register<KestrixIntro>("KestrixIntro", [](KestrixIntro& c, engine::FieldReader& f) {
    f.Object("introObj", [&c](engine::SceneObject* o) { c.introObj = o; });
  });
  registry.Register<PlayerData>("PlayerData");
  registry.Register<GameManager>("GameManager", [](GameManager& g, engine::FieldReader& f) {
    // The second argument is the value for a field the scene leaves out. GameManager::Awake can
    // still turn isDebugMode on from the platform settings.
    g.isDebugMode = f.Bool("isDebugMode", false);
    g.debugLevel = f.Int("debugLevel", 1);
    g.debugVIPLevel = f.Int("debugVIPLevel", 1);
    g.debugDailyLevel = f.Int("debugDailyLevel", 1);
    // The limit, in seconds of game time, that GameManager::StartupIE waits for the hosted
    // services.
    g.servicesWaitSeconds = f.Float("servicesWaitSeconds", 20);
    g.debugButtons = f.TemplateField("debugButtons");
  });
  RegisterAppDebugHooks();
}

}  // namespace lex
