// The loading scene's components: SceneLoad shows a progress bar while the main scene loads;
// LoadingScene is the plain loader without a bar; KestrixIntro shows the studio intro for a few
// seconds.
#pragma once

#include <memory>
#include <string>

#include "ui/game_behaviour.h"
#include "engine/step.h"

namespace engine {
struct SceneLoad;
class Text;
class Image;
}  // namespace engine

namespace lex {

class SceneLoad : public engine::ComponentOf<SceneLoad, GameBehaviour> {
 public:
  std::string KindName() const override { return "SceneLoad"; }

  engine::Ref<engine::Text> fillText;
  engine::Ref<engine::Image> loadingSlider;  // a filled image: its fill amount is the progress
  float fakeLoadingAdder = 0;

  void Start() override;
  void ShowProgress(float progress);
  // "45.0%", "12.34%": one or two decimals of the percentage.
  static std::string FormatPercent(float progress);

 private:
  engine::Step LoadIE();
};

class LoadingScene : public engine::ComponentOf<LoadingScene, GameBehaviour> {
 public:
  std::string KindName() const override { return "LoadingScene"; }
  std::shared_ptr<engine::SceneLoad> asyncLoadLevel;
  void Start() override;

 private:
  engine::Step LoadIE();
};

class KestrixIntro : public engine::ComponentOf<KestrixIntro, GameBehaviour> {
 public:
  std::string KindName() const override { return "KestrixIntro"; }
  static inline bool isDoneIntro = false;
  engine::Ref<engine::SceneObject> introObj;
  void Start() override;

 private:
  engine::Step IntroIE();
};

}  // namespace lex
