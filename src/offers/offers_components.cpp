/*
 * Teaches the component registry to build the offers components and, for StoreDialog, binds five
 * scene fields by name to the matching references.
 */
#include "offers/offers_components.h"

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "offers/ads_controller.h"
#include "offers/store_dialog.h"

namespace lex {

void RegisterOffersComponents(engine::ComponentRegistry& registry) {
  registry.Register<AdsController>("AdsController");
  registry.Register<StoreDialog>("StoreDialog", [](StoreDialog& c, engine::FieldReader& f) {
    for (const auto& [field, slot] : {std::pair{"grid", &c.grid}, std::pair{"storeRate", &c.storeRate},
                                      std::pair{"facebookLike", &c.facebookLike},
                                      std::pair{"instagramFollow", &c.instagramFollow},
                                      std::pair{"inviteUsers", &c.inviteUsers}}) {
      // The lambda captures a copied pointer to the component's own field, so the component must
      // stay at its address until the callback has run.
      engine::Ref<engine::SceneObject>* target = slot;
      f.Object(field, [target](engine::SceneObject* o) { *target = o; });
    }
  });
}

}  // namespace lex
