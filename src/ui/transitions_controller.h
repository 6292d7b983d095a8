// TransitionsController: the fade to black behind every screen switch.
#pragma once

#include <functional>

#include "ui/game_behaviour.h"
#include "engine/ref.h"

namespace lex {

class TransitionsController : public engine::ComponentOf<TransitionsController, GameBehaviour>,
                              public SingleInstance<TransitionsController> {
 public:
  std::string KindName() const override { return "TransitionsController"; }

  engine::Ref<engine::SceneObject> black;  // a full-screen black image

  // Fades to black over `time`, runs `callback`, fades back over `time`. With `startBlack` the
  // screen is black at once. The black object stays active at alpha 0 afterwards.
  void FadeBlack(float time = 0.5f, std::function<void()> callback = nullptr, bool startBlack = false);

  void Awake() override { RegisterInstance(this); }
};

}  // namespace lex
