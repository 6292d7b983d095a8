#include "offers/offers_components.h"

#include "engine/component_registry.h"
#include "offers/ads_controller.h"

namespace lex {

void RegisterOffersComponents(engine::ComponentRegistry& registry) {
  registry.Register<AdsController>("AdsController");
}

}  // namespace lex
