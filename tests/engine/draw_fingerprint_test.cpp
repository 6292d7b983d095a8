// The frame fingerprint: the same scene keeps it from frame to frame, and every change a player
// could see gives another one.
#include <gtest/gtest.h>

#include <functional>

#include "engine/draw_list.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"

using namespace engine;

namespace {

// One object of each drawn kind is enough for the changes below: an image on a canvas, a text
// inside it, a world sprite and a particle system. The frame at the end of the constructor lets
// the canvas and its children settle before a first fingerprint is taken.
struct FingerprintTest : testing::Test {
  Runtime runtime;
  SceneObject* canvas = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* label = nullptr;
  SceneObject* star = nullptr;
  SceneObject* sparks = nullptr;

  FingerprintTest() {
    SceneObject* camera = runtime.CreateObject("camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<Camera>();
    canvas = runtime.CreateObject("canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    panel = canvas->CreateChild("panel", true);
    panel->SetSize({400, 200});
    panel->AddComponent<Image>();
    label = panel->CreateChild("label", true);
    label->SetSize({400, 100});
    label->AddComponent<Text>()->text = "12";
    star = runtime.CreateObject("star");
    star->AddComponent<SpriteRenderer>()->sprite = std::make_shared<SpriteData>();
    sparks = runtime.CreateObject("sparks");
    // Particles must stay still until a test calls Play, since moving ones would alter the picture
    // between frames of an otherwise unchanged scene.
    sparks->AddComponent<ParticleSystem>()->playOnAwake = false;
    runtime.AdvanceFrame(0.016);
  }

  // Builds a new draw list on each call, so the result follows the scene as it stands now, not as
  // it stood at the last frame.
  uint64_t Fingerprint() {
    std::vector<DrawItem> items;
    BuildDrawList(runtime, items);
    return FrameFingerprint(runtime, items);
  }
};

}  // namespace

TEST_F(FingerprintTest, AFrameWithoutChangesKeepsItsFingerprint) {
  uint64_t first = Fingerprint();
  runtime.AdvanceFrame(0.016);
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(Fingerprint(), first);
}

TEST_F(FingerprintTest, EveryVisibleChangeGivesAnotherFingerprint) {
  auto image = [this] { return panel->GetComponent<Image>(); };
  auto text = [this] { return label->GetComponent<Text>(); };
  // The changes pile up: none is undone, so each entry must differ from what the earlier ones
  // left. Order matters too. The text entries come before "hiding", because a change to a label
  // that is already hidden would not be seen.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a timer text", [&] { text()->text = "11"; }},
      {"a text colour", [&] { text()->color = Color{1, 0, 0, 1}; }},
      {"a text size", [&] { text()->fontSize = 50; }},
      {"bold", [&] { text()->bold = true; }},
      {"an image colour", [&] { image()->color = Color{0, 1, 0, 1}; }},
      {"a fade", [&] { image()->SetAlpha(0.5f); }},
      {"a fill", [&] { image()->type = Image::Type::Filled, image()->fillAmount = 0.5f; }},
      {"a picture", [&] { image()->sprite = std::make_shared<SpriteData>(); }},
      {"a move", [&] { panel->SetLocalPosition({3, 0, 0}); }},
      {"a scale", [&] { panel->SetLocalScale({1.1f, 1.1f, 1}); }},
      {"a size", [&] { panel->SetSize({410, 200}); }},
      {"a canvas group fade", [&] { panel->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
      {"a mask", [&] { panel->AddComponent<Mask>(); }},
      {"hiding", [&] { label->SetActive(false); }},
      {"a world sprite flipped", [&] { star->GetComponent<SpriteRenderer>()->flipX = true; }},
      {"particles", [&] { auto* p = sparks->GetComponent<ParticleSystem>(); p->burstCount = 3, p->Play(); }},
      {"the camera's background", [&] { runtime.MainCamera()->backgroundColor = Color{0, 0, 0, 1}; }},
      {"the screen's size", [&] { runtime.SetScreenSize({540, 1170}); }},
  };
  for (const auto& [what, change] : changes) {
    // Taken anew on each pass, so a change is compared with the state just before it and not with
    // the first scene.
    uint64_t before = Fingerprint();
    change();
    // Changes such as the particle burst and the new screen size need a frame to reach what is
    // drawn.
    runtime.AdvanceFrame(0.016);
    EXPECT_NE(Fingerprint(), before) << what;
  }
}
