/*
 * Shows one of four screens at a time and answers the back key. A switch goes through OpenScreen,
 * which records the target in the shared currScreen at once and leaves the visible change to
 * SwitchTo, run when the fade has reached black. GoToMap, GoToFortuneArea and ExitFortuneArea put
 * their own events, checks and camera moves around that call. The questions before quitting or
 * leaving a level are asked through DialogController, and their answers lead back here.
 */
#include "ui/screen_controller.h"

#include "engine/input.h"
#include "engine/world/camera.h"
#include "platform/sound_player.h"
#include "platform/system_services.h"
#include "ui/dialog_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"
#include "ui/transitions_controller.h"

namespace lex {

namespace {

struct ScreenMusic {
  const char* group;
  const char* variation;
  float volume;
};

ScreenMusic MusicOf(ScreenController::Screens screen) {
  switch (screen) {
    case ScreenController::Screens::AuthCanvas: return {"GameLoop", "dramatic_loop", 0.4f};
    case ScreenController::Screens::BoardCanvas: return {"BoardLoop", "", 0.6f};
    case ScreenController::Screens::Maps: return {"GameLoop", "map_loop", 0.4f};
    case ScreenController::Screens::FortuneArea: return {"GameLoop", "heaven_loop", 0.4f};
  }
  return {"GameLoop", "", 0.4f};
}

// Null when no runtime is current or it has no main camera, so callers test the result before they
// move it.
engine::SceneObject* MainCameraObject() {
  engine::Runtime* runtime = engine::Runtime::Current();
  engine::Camera* camera = runtime ? runtime->MainCamera() : nullptr;
  return camera ? camera->Object() : nullptr;
}

}  // namespace

std::string ScreenController::ScreenName(Screens screen) {
  switch (screen) {
    case Screens::AuthCanvas: return "AuthCanvas";
    case Screens::BoardCanvas: return "BoardCanvas";
    case Screens::Maps: return "Maps";
    case Screens::FortuneArea: return "FortuneArea";
  }
  return "";
}

void ScreenController::Awake() { RegisterInstance(this); }

// currScreen is static and keeps its value when the component is destroyed and made again. While
// it still has its initial value, nothing is opened here and SwitchTo does not run.
void ScreenController::Start() {
  // The main scene was entered again during this run: start over from the sign-in screen.
  if (currScreen != Screens::AuthCanvas) OpenScreen(Screens::AuthCanvas);
}

void ScreenController::Update() {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  if (runtime && runtime->Input().BackPressed()) OnBackKey();
}

// The enumeration value is the index, so the array must be filled in that order; an empty slot
// gives null.
engine::SceneObject* ScreenController::GetScreen(Screens screen) const {
  return screens[static_cast<size_t>(screen)].get();
}

void ScreenController::OpenScreen(Screens screen, std::function<void()> callback, bool startBlackTrans) {
  // Set before the fade, so until the screen is black currScreen already names the target while
  // the old screen is still showing. A back key pressed in that time is answered for the target.
  currScreen = screen;
  engine::Ref<ScreenController> self(this);
  // The switch may wait in a fade. If this controller is gone by then, both the switch and the
  // callback are dropped.
  auto switchScreens = [self, screen, callback = std::move(callback)] {
    if (!self) return;
    self->SwitchTo(screen);
    if (callback) callback();
  };
  // Without a transitions controller the switch happens inside this call, so the callback can run
  // before OpenScreen returns.
  if (TransitionsController::instance) TransitionsController::instance->FadeBlack(0.5f, switchScreens, startBlackTrans);
  else switchScreens();
}

void ScreenController::SwitchTo(Screens screen) {
  auto& sound = platform::Sound::Get();
  // The next track may belong to either group, so both are stopped. A group added to MusicOf needs
  // its own stop here, or its loop would play on under the next screen.
  sound.Stop("BoardLoop");
  sound.Stop("GameLoop");
  for (auto& s : screens)
    if (s) s->SetActive(false);
  if (engine::SceneObject* shown = GetScreen(screen)) shown->SetActive(true);
  ScreenMusic music = MusicOf(screen);
  sound.Play(music.group, music.variation, music.volume);
  if (screen == Screens::FortuneArea)
    if (engine::SceneObject* camera = MainCameraObject()) camera->SetPosition(kFortuneCameraPosition);
  // Raised last, so listeners find the new screen active, its music started and the camera in
  // place.
  screenShown.Invoke(screen);
}

void ScreenController::GoToMap(std::function<void()> callback) {
  // Raised before OpenScreen, while currScreen still names the screen being left.
  leavingForMap.Invoke();
  platform::Sound::Get().Play("Button");
  DialogController* dialogs = DialogController::instance.get();
  // SwitchTo turns off only the four screens, so an enlarged picture is closed separately.
  if (dialogs && dialogs->enlargedImageDialog && dialogs->enlargedImageDialog->ActiveSelf())
    dialogs->CloseEnlargeImageDialog();
  OpenScreen(Screens::Maps, std::move(callback));
}

void ScreenController::GoToFortuneArea(std::function<void()> callback) {
  // An unset function and an empty result both mean the area is open; a value is the level shown
  // in the message.
  const std::optional<int> lockedUntil = fortuneAreaLockedUntil ? fortuneAreaLockedUntil() : std::nullopt;
  if (lockedUntil) {
    if (DialogController::instance) {
      std::string text =
          FormatText(TextUtils::GetLocalText("FORTUNE_AREA_UNAVAILABLE"), {std::to_string(*lockedUntil)});
      DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"), text, true);
    }
    // The callback also runs when the area stays locked, so its call alone does not show that the
    // screen changed.
    if (callback) callback();
    return;
  }
  OpenScreen(Screens::FortuneArea, std::move(callback));
}

void ScreenController::ExitFortuneArea() {
  ResetCameraPos();
  GoToMap();
  // By now currScreen is already Maps and the listeners of leavingForMap have run, though the fade
  // may still be going.
  fortuneAreaLeft.Invoke();
}

void ScreenController::AskToQuit() {
  if (!DialogController::instance) return;
  DialogController::instance->GeneralDialog(
      TextUtils::GetLocalText("QUIT_GAME_TITLE"), TextUtils::GetLocalText("SURE_QUIT_GAME"), false, [] {},
      [] { platform::App::Get().Quit(); }, TextUtils::GetLocalText("PLAY"), TextUtils::GetLocalText("QUIT"));
}

void ScreenController::ResetCameraPos() {
  engine::SceneObject* camera = MainCameraObject();
  // The x position tells the two places apart: 23.83 in the fortune area, 0 on the map. A camera
  // already at x 0 is left as it is.
  if (camera && camera->Position().x != 0) camera->SetPosition(kMapCameraPosition);
}

void ScreenController::AskToLeaveLevel() {
  if (!DialogController::instance) return;
  // Read once, when the question opens; an unset function counts as an untimed level.
  const bool timed = timedLevelOnBoard && timedLevelOnBoard();
  engine::Ref<ScreenController> self(this);
  DialogController::instance->GeneralDialog(
      TextUtils::GetLocalText("LEAVE_LEVEL_TITLE"), TextUtils::GetLocalText(timed ? "SURE_LEAVE_TIMED_LEVEL" : "SURE_LEAVE_LEVEL"),
      false, [] {},
      [self] {
        // The answer may come after this controller is gone, so the reference is tested at that
        // moment.
        if (self) self->GoToMap();
      },
      TextUtils::GetLocalText("PLAY"), TextUtils::GetLocalText("LEAVE"));
}

// The newest open dialog takes the back key first, through its own way out; only with no
// dialog open does the screen answer it, and a question it asks is itself such a dialog, so a
// second press closes it rather than opening another.
void ScreenController::OnBackKey() {
  if (DialogController::instance && DialogController::instance->HandleBackKey()) return;
  if (currScreen == Screens::BoardCanvas && boardTakesBackKey && boardTakesBackKey()) return;
  switch (currScreen) {
    case Screens::Maps: AskToQuit(); break;
    case Screens::BoardCanvas: AskToLeaveLevel(); break;
    case Screens::FortuneArea: ExitFortuneArea(); break;
    case Screens::AuthCanvas: break;
  }
}

}  // namespace lex
