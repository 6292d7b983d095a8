// A headless game runtime with the presentation layer's scene objects (the services, the dialog
// canvas and the HUD canvas from their templates), a camera, a sound recorder and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/world/camera.h"
#include "platform/settings.h"
#include "platform/sound_player.h"
#include "support/game_runtime.h"

namespace ui_testing {

class RecordingSound : public platform::SoundPlayer {
 public:
  std::vector<std::string> played;  // "group" or "group/variation"
  void Play(const std::string& group, const std::string& variation, float) override {
    played.push_back(variation.empty() ? group : group + "/" + variation);
  }
  void Stop(const std::string&) override {}
  bool IsPlaying(const std::string&) const override { return false; }
  void SetMuted(bool) override {}
  bool IsMuted() const override { return false; }
};

class UiTest : public testing::Test {
 protected:
  UiTest() {
    auto recorder = std::make_unique<RecordingSound>();
    sound = recorder.get();
    platform::Sound::Install(std::move(recorder));
    engine::SetLogSink([this](engine::LogLevel, std::string_view tag, std::string_view message) {
      logs.push_back(std::string(tag) + ": " + std::string(message));
    });
    auto* camera = game.runtime.CreateObject("Main Camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<engine::Camera>();
  }
  ~UiTest() override {
    engine::SetLogSink(nullptr);
    platform::Sound::Install(nullptr);
  }

  // A copy of a template at the top of the scene (or under `parent`).
  engine::SceneObject* Make(const std::string& path, engine::SceneObject* parent = nullptr) {
    std::string error;
    engine::Template prefab = game.runtime.Scenes().Loader().GetTemplate(path, &error);
    EXPECT_TRUE(prefab) << error;
    return prefab ? engine::Instantiate(prefab, parent) : nullptr;
  }
  // The services, dialog canvas and HUD, as the main scene holds them.
  void MakeUi() {
    Make("ui/ui_services");
    Make("ui/dialog_canvas");
    Make("ui/hud_canvas");
    game.Frames(1);
  }
  void Click(engine::SceneObject* object) {
    ASSERT_NE(object, nullptr);
    auto* button = object->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << object->Path();
    button->Click();
  }
  int Played(const std::string& sound_) const {
    return static_cast<int>(std::count(sound->played.begin(), sound->played.end(), sound_));
  }
  bool Logged(const std::string& part) const {
    return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  testing_support::GameRuntime game;
  RecordingSound* sound = nullptr;
  std::vector<std::string> logs;
};

}  // namespace ui_testing
