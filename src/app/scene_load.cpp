/*
 * Runs three separate coroutines, each begun by its component's Start. One loads a scene by index
 * and draws its progress every frame, one loads the main scene with log lines only, and one
 * removes the intro after five seconds.
 */
#include "app/scene_load.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace lex {

std::string SceneLoad::FormatPercent(float progress) {
  double percent = static_cast<double>(std::clamp(progress, 0.0f, 1.0f)) * 100.0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", percent);
  std::string text = buffer;
  // Only one zero is cut: 0.45 gives "45.00" and then "45.0%", while 0.1234 stays "12.34%".
  if (text.back() == '0') text.pop_back();  // keep at least one decimal
  return text + "%";
}

void SceneLoad::ShowProgress(float progress) {
  float p = std::clamp(progress, 0.0f, 1.0f);
  if (loadingSlider) loadingSlider->fillAmount = p;
  if (fillText) fillText->text = FormatPercent(p);
}

void SceneLoad::Start() { StartCoroutine(LoadIE()); }

engine::Step SceneLoad::LoadIE() {
  ShowProgress(0);
  co_await engine::NextFrame();
  auto load = Object()->OwnerRuntime()->Scenes().LoadSceneAsync(1);
  while (!load->isDone) {
    float p = load->progress;
    // From 0.9 on, a growing extra keeps the bar moving: 0.91, 0.92 and so on, full after about
    // ten frames. ShowProgress clamps whatever goes beyond 1.
    if (p >= 0.9f) {
      fakeLoadingAdder += 0.01f;
      p += fakeLoadingAdder;
    }
    ShowProgress(p);
    co_await engine::NextFrame();
  }
}

void LoadingScene::Start() { StartCoroutine(LoadIE()); }

engine::Step LoadingScene::LoadIE() {
  asyncLoadLevel = Object()->OwnerRuntime()->Scenes().LoadSceneAsync("Main");
  while (!asyncLoadLevel->isDone) {
    Debugy("Loading the Scene");
    co_await engine::NextFrame();
  }
}

void KestrixIntro::Start() { StartCoroutine(IntroIE()); }

engine::Step KestrixIntro::IntroIE() {
  co_await engine::WaitSeconds(5);
  isDoneIntro = true;
  if (introObj) Object()->OwnerRuntime()->Destroy(introObj.get());
}

}  // namespace lex
