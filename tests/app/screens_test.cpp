/*
 * Drives screen changes, the back key and dialogs in the real "Main" scene by advancing game time
 * and reading scene objects, the static current screen and a log of sounds. The fixture puts a
 * recorder in the global sound slot and loads the scene, and each test then opens a screen, lets
 * the fade run and checks what is visible. The loading and intro tests build their own runtime,
 * and the percent test needs none. Static values such as currScreen outlast a test, so they are
 * set before a scene is loaded or restored after use.
 */
#include <gtest/gtest.h>

#include "app/scene_load.h"
#include "ui/screen_controller.h"
#include "engine/input.h"
#include "engine/ui/image.h"
#include "engine/world/camera.h"
#include "engine/ui/button.h"
#include "platform/sound_player.h"
#include "player/prices.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"
#include "support/game_runtime.h"

using namespace lex;
using Screens = ScreenController::Screens;

namespace {

// Turns sound calls into text lines that can be compared in order. A group "GameLoop" with
// variation "map_loop" at volume 0.4 becomes "play GameLoop/map_loop 4".
class RecordingSound : public platform::SoundPlayer {
 public:
  std::vector<std::string> log;
  void Play(const std::string& group, const std::string& variation, float volume) override {
    // The volume is logged in whole tenths, with the rest cut off, which keeps float digits out of
    // the expected strings.
    log.push_back("play " + group + (variation.empty() ? "" : "/" + variation) + " " +
                  std::to_string(static_cast<int>(volume * 10)));
  }
  void Stop(const std::string& group) override { log.push_back("stop " + group); }
  bool IsPlaying(const std::string&) const override { return false; }
  void SetMuted(bool) override {}
  bool IsMuted() const override { return false; }
};

struct ScreensTest : testing::Test {
  testing_support::GameRuntime game;
  // Not owned: the recorder belongs to platform::Sound and is valid until the destructor installs
  // null.
  RecordingSound* sound = nullptr;
  // The order matters: the recorder and the starting screen are in place before the scene loads,
  // so code that runs during loading already meets both. The one frame afterwards lets the scene
  // objects start.
  ScreensTest() {
    auto recorder = std::make_unique<RecordingSound>();
    sound = recorder.get();
    platform::Sound::Install(std::move(recorder));
    ScreenController::currScreen = Screens::AuthCanvas;
    EXPECT_TRUE(game.LoadScene("Main"));
    game.Frames(1);
  }
  // Takes the recorder out of the global slot so that it does not reach the next test.
  ~ScreensTest() override { platform::Sound::Install(nullptr); }
  ScreenController& screens() { return *ScreenController::instance; }
  // The path must exist in the scene, because the found object is used without a null check.
  // Inactive parents count as hidden.
  bool Shown(const char* path) { return game.Find(path)->ActiveInHierarchy(); }
  float BlackAlpha() { return game.Find("TransitionCanvas/black")->GetComponent<engine::Image>()->color.a; }
};

}  // namespace

TEST_F(ScreensTest, OpenScreenSwitchesBehindAFadeAndStartsTheScreensMusic) {
  bool called = false;
  screens().OpenScreen(Screens::Maps, [&] { called = true; });
  EXPECT_EQ(ScreenController::currScreen, Screens::Maps);  // at once, before the fade
  EXPECT_TRUE(Shown("AuthCanvas"));
  // A quarter of a second in, the black image is partly opaque and the old screen is still behind
  // it.
  game.Seconds(0.25);
  EXPECT_GT(BlackAlpha(), 0.2f);
  EXPECT_TRUE(Shown("AuthCanvas"));
  // At 0.55 seconds in total the screens have been swapped under the black image and the callback
  // has run.
  game.Seconds(0.3);
  EXPECT_TRUE(called);
  EXPECT_FALSE(Shown("AuthCanvas"));
  EXPECT_TRUE(Shown("Maps"));
  // The whole log is compared, so both loops must be stopped before the new one starts and nothing
  // else may play.
  std::vector<std::string> expected = {"stop BoardLoop", "stop GameLoop", "play GameLoop/map_loop 4"};
  EXPECT_EQ(sound->log, expected);
  game.Seconds(0.6);
  EXPECT_FLOAT_EQ(BlackAlpha(), 0.0f);
  EXPECT_TRUE(Shown("TransitionCanvas/black"));  // stays active at alpha 0
}

TEST_F(ScreensTest, TheBoardPlaysItsLoopAtItsOwnVolume) {
  screens().OpenScreen(Screens::BoardCanvas);
  game.Seconds(0.6);
  EXPECT_EQ(sound->log.back(), "play BoardLoop 6");
  EXPECT_TRUE(Shown("BoardCanvas"));
}

TEST_F(ScreensTest, FortuneAreaMovesTheCameraAndLeavingItComesBackToTheMapOrigin) {
  screens().OpenScreen(Screens::FortuneArea);
  game.Seconds(0.6);
  auto* camera = game.runtime.MainCamera()->Object();
  EXPECT_NEAR(camera->Position().x, 23.83f, 1e-4);
  // No frame runs between this call and the checks, so the camera and currScreen must change
  // inside the call itself.
  screens().ExitFortuneArea();
  EXPECT_EQ(camera->Position().x, 0);  // before the map opens
  EXPECT_EQ(camera->Position().z, -10);
  EXPECT_EQ(ScreenController::currScreen, Screens::Maps);
}

TEST_F(ScreensTest, BackKeyOnTheBoardAsksFirstAndOnTheSignInScreenDoesNothing) {
  game.runtime.Input().BackKey();
  game.Frames(2);
  EXPECT_EQ(ScreenController::currScreen, Screens::AuthCanvas);
  screens().OpenScreen(Screens::BoardCanvas);
  // Long enough for the fade to end, which the first test sees finished after 1.15 seconds.
  game.Seconds(1.2);
  game.runtime.Input().BackKey();
  game.Frames(1);
  EXPECT_EQ(ScreenController::currScreen, Screens::BoardCanvas);  // the player is asked first
  engine::SceneObject* question = game.Find("DialogCanvas/general_dialog");
  ASSERT_NE(question, nullptr);
  // Cleared so that the first entry afterwards is the click sound and not the board music.
  sound->log.clear();
  // The red button confirms leaving the board.
  question->Find("buttons/red_button")->GetComponent<engine::Button>()->Click();
  game.Frames(1);
  EXPECT_EQ(ScreenController::currScreen, Screens::Maps);
  EXPECT_EQ(sound->log.front(), "play Button 10");
}

TEST_F(ScreensTest, ASecondScreenControllerRemovesItselfAndTheFirstStays) {
  ScreenController* first = ScreenController::instance.get();
  // The extra controller sits on its own object, because the whole object is expected to be gone
  // after one frame. The pointer must not be used after that.
  auto* copy = game.runtime.CreateObject("copy");
  copy->AddComponent<ScreenController>();
  game.Frames(1);
  EXPECT_EQ(ScreenController::instance.get(), first);
  EXPECT_EQ(game.Find("copy"), nullptr);
  EXPECT_TRUE(game.Find("Managers")->SurvivesSceneLoad());
}

// Values outside 0 to 1 are clamped before formatting, so 1.37 gives "100.0%" and -0.2 gives
// "0.0%". A second decimal appears when it is needed, as in "12.34%" against "45.0%".
TEST(SceneLoadProgress, PercentTextHasOneOrTwoDecimalsAndNeverPassesAHundred) {
  struct {
    float progress;
    const char* text;
  } cases[] = {{0.45f, "45.0%"}, {0.1234f, "12.34%"}, {0.0f, "0.0%"}, {1.0f, "100.0%"}, {1.37f, "100.0%"}, {-0.2f, "0.0%"}};
  for (auto& c : cases) EXPECT_EQ(SceneLoad::FormatPercent(c.progress), c.text) << c.progress;
}

TEST(SceneLoadProgress, TheLoadingSceneLoadsTheMainSceneWithItsBar) {
  testing_support::GameRuntime game;
  ASSERT_TRUE(game.LoadScene("Loading"));
  // Loading runs over several frames; by the sixth the main scene has replaced the loading canvas.
  game.Frames(6);
  EXPECT_NE(game.Find("Managers"), nullptr);
  EXPECT_EQ(game.Find("LoadingCanvas"), nullptr);
}

TEST(StudioIntro, DisappearsAfterFiveSeconds) {
  testing_support::GameRuntime game;
  // The flag is static, so an earlier test may have left it true.
  KestrixIntro::isDoneIntro = false;
  ASSERT_TRUE(game.LoadScene("Main"));
  // The two waits bracket the limit: at 4.9 seconds the intro is there, at 5.0 plus a small margin
  // it is gone.
  game.Seconds(4.9);
  EXPECT_NE(game.Find("IntroCanvas/intro"), nullptr);
  game.Seconds(0.2);
  EXPECT_TRUE(KestrixIntro::isDoneIntro);
  EXPECT_EQ(game.Find("IntroCanvas/intro"), nullptr);
}

TEST_F(ScreensTest, BackKeyOnTheMapAsksBeforeQuitting) {
  screens().OpenScreen(Screens::Maps);
  game.Seconds(1.2);
  game.runtime.Input().BackKey();
  game.Frames(2);
  EXPECT_TRUE(DialogController::instance->IsDialogActive());
  auto* dialog = game.Find("DialogCanvas")->Find(DialogController::instance->CurrDialogName());
  ASSERT_NE(dialog, nullptr);
  // Compared with the localized text, so the check holds in whatever language is active.
  EXPECT_EQ(TextUtils::GetText(dialog->Find("buttons/green_button/text")), TextUtils::GetLocalText("PLAY"));
  EXPECT_EQ(TextUtils::GetText(dialog->Find("buttons/red_button/text")), TextUtils::GetLocalText("QUIT"));
  EXPECT_EQ(ScreenController::currScreen, Screens::Maps);
}

TEST_F(ScreensTest, FortuneAreaBelowItsLevelExplainsWhyAndStillRunsTheCallback) {
  // The required level is static. It is restored right after the call, before a failed ASSERT
  // could leave the test early with 15 still set.
  int saved = Prices::FORTUNE_OPEN_LEVEL;
  Prices::FORTUNE_OPEN_LEVEL = 15;
  bool called = false;
  screens().GoToFortuneArea([&] { called = true; });
  Prices::FORTUNE_OPEN_LEVEL = saved;
  EXPECT_TRUE(called);
  EXPECT_EQ(ScreenController::currScreen, Screens::AuthCanvas);
  auto* dialog = game.Find("DialogCanvas")->Find(DialogController::instance->CurrDialogName());
  ASSERT_NE(dialog, nullptr);
  // The text must name the level that applied during the call, since the old value is already
  // back.
  std::string text = TextUtils::GetText(dialog->Find("desc_text"));
  EXPECT_NE(text.find("15"), std::string::npos) << text;
}
