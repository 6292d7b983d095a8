// A headless runtime over the real content (source content and the build's generated
// pictures), with every game component kind registered: the base of game tests.
#pragma once

#include "player/common_data.h"
#include "ui/comfort.h"
#include "app/game_components.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "engine/tweens.h"

namespace testing_support {

class GameRuntime {
 public:
  GameRuntime() {
    lex::CommonData::Reset();
    lex::Comfort::Apply({});  // no test inherits another's text size, look or motion
    engine::Tweens::SetDefaultEase(engine::Ease::OutQuad);
    runtime.Assets().AddRoot(LEXICARTA_CONTENT_DIR);
    runtime.Assets().AddRoot(LEXICARTA_GENERATED_DIR);
    lex::RegisterGameComponents(runtime.Registry());
  }
  ~GameRuntime() { lex::CommonData::Reset(); }

  bool LoadScene(const std::string& name) { return runtime.Scenes().LoadScene(name); }
  void Frames(int count, double dt = 1.0 / 60) {
    for (int i = 0; i < count; ++i) runtime.AdvanceFrame(dt);
  }
  void Seconds(double seconds) { runtime.AdvanceSeconds(seconds); }
  engine::SceneObject* Find(const std::string& path) { return runtime.FindPath(path); }

  engine::Runtime runtime;
};

}  // namespace testing_support
