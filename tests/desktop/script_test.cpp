// The script runner driving the real game: failures stop the run at their line, and the back
// key does on each screen what the screens ask of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "player/common_data.h"
#include "ui/screen_controller.h"
#include "desktop/desktop_app.h"
#include "desktop_fixture.h"
#include "engine/world/camera.h"

using namespace desktop_testing;
using Screens = lex::ScreenController::Screens;

TEST(Script, AFailingLineStopsTheRunWithItsLineNumber) {
  testing_support::TempContent data;
  struct Case {
    const char* script;
    const char* says;
  };
  const Case cases[] = {
      {"until AuthCanvas active\nexpect AuthCanvas active\nexpect AuthCanvas/content/title text \"Nope\"\nexpect AuthCanvas missing\n",
       "script.txt:3: expected text: AuthCanvas/content/title shows \"Lexicarta\", not \"Nope\""},
      {"# a comment\n\nuntil AuthCanvas exists\nexpect BoardCanvas active\n", "script.txt:4: expected active: BoardCanvas is inactive"},
      {"until AuthCanvas/nothing exists 0.5\n", "script.txt:1: waited 0.5 s, but AuthCanvas/nothing does not exist"},
      {"frames 1\njump 3\n", "script.txt:2: unknown command \"jump\""},
      {"tap Nowhere/button\n", "script.txt:1: tap: no object at Nowhere/button"},
      {"call load_level 3\n", "script.txt:1: call needs debug mode (--debug)"},
      {"frames 1\nlang en\n", "script.txt:2: lang comes before the first command"},
      {"autoplay all\n", "script.txt:1: autoplay needs debug mode (--debug)"},
  };
  for (const Case& c : cases) {
    std::string script = data.Path() + "/script.txt";
    // The stream is a temporary that closes at the end of this statement, so the script is on disk
    // before the game reads it. Each case overwrites the one before.
    std::ofstream(script) << c.script;
    CommandResult run = RunLexicarta({"--headless", "--script", script, "--data-dir", data.Path()});
    // A script that fails ends with 1; a run refused for its options ends with 2, as in
    // ItRunsInTheEditionItStates.
    EXPECT_EQ(run.exitCode, 1) << c.script;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

TEST(Script, APassingScriptEndsTheRunWell) {
  testing_support::TempContent data;
  std::string script = data.Path() + "/script.txt", shot = data.Path() + "/shot.png";
  std::ofstream(script) << "until AuthCanvas active\nexpect AuthCanvas active\nexpect Maps inactive\nscreenshot " << shot
                        << "\nexpect Nothing/here missing\n";
  CommandResult run = RunLexicarta({"--headless", "--script", script, "--data-dir", data.Path()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The exit code does not show that a picture was written, so the file is read back.
  EXPECT_TRUE(Picture(shot).Ok());
}

TEST(Script, ItRunsInTheEditionItStates) {
  testing_support::TempContent data;
  std::string script = data.Path() + "/script.txt";
  // The comment above the lang line does not count as a command, so lang still comes first.
  // Without --lang on the command line this line is enough; a different --lang is refused.
  std::ofstream(script) << "# English\nlang en\nuntil AuthCanvas active\n";
  CommandResult stated = RunLexicarta({"--headless", "--script", script, "--data-dir", data.Path()});
  EXPECT_EQ(stated.exitCode, 0) << stated.output;
  CommandResult other = RunLexicarta({"--headless", "--lang", "he", "--script", script, "--data-dir", data.Path()});
  EXPECT_EQ(other.exitCode, 2) << other.output;
  EXPECT_NE(other.output.find("script.txt is written for --lang en, not he"), std::string::npos) << other.output;
}

TEST(Script, TheBotLeavesThePlayersOwnDataFolderAlone) {
  testing_support::TempContent home;
  const char* before = std::getenv("XDG_DATA_HOME");
  // The text is copied because setenv may invalidate the pointer from getenv. Later on, before is
  // only checked for null, to choose between restoring and unsetting the variable.
  const std::string kept = before ? before : "";
  ::setenv("XDG_DATA_HOME", home.Path().c_str(), 1);  // the player's own data folder, in a safe place
  // This test runs the game inside its own process, so player data left in statics by another test
  // has to go first.
  lex::CommonData::Reset();
  desktop::CommandLine options = HeadlessOptions({LEXICARTA_CONTENT_DIR, LEXICARTA_GENERATED_DIR}, "");
  options.width = 216;
  options.height = 384;
  // Without debug mode autoplay would be refused for that reason, and the check of the data folder
  // would not show.
  options.debug = true;
  {
    // The inner block destroys the app before the player data is reset and the environment
    // restored.
    desktop::DesktopApp app(options);
    ASSERT_EQ(app.Start(), desktop::kExitOk);
    EXPECT_EQ(desktop::ScriptRunner(app, "bot.txt").Run("autoplay all"),
              "bot.txt:1: autoplay plays with a player of its own: give the game a --data-dir of its own");
  }
  lex::CommonData::Reset();
  if (before) ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

namespace {

// Runs the game in the test's own process, so that a test can look at the app's state between
// scripts. Each test starts a new app on its own data folder and begins at the sign-in screen.
struct BackKeyTest : testing::Test {
  testing_support::TempContent data;
  std::unique_ptr<desktop::DesktopApp> app;
  void SetUp() override {
    lex::CommonData::Reset();
    // The current screen is static and would otherwise carry over from the test before.
    lex::ScreenController::currScreen = Screens::AuthCanvas;
    desktop::CommandLine options = HeadlessOptions({LEXICARTA_CONTENT_DIR, LEXICARTA_GENERATED_DIR}, data.Path());
    options.width = 216;  // small frames: these tests look at the tree, not at pixels
    options.height = 384;
    options.debug = true;  // for the open_screen hook
    app = std::make_unique<desktop::DesktopApp>(options);
    ASSERT_EQ(app->Start(), desktop::kExitOk);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an app
    // that did not start.
    ASSERT_EQ(Run("until AuthCanvas active"), "");
  }
  void TearDown() override {
    // The app goes first, while the player data it may use is still as the test left it.
    app.reset();
    lex::CommonData::Reset();
  }
  // Gives an empty string when the script passes, else the message with its line. The app stays
  // the same between calls, so a second script goes on from the state the first one left.
  std::string Run(const std::string& script) { return desktop::ScriptRunner(*app, "back.txt").Run(script); }
};

}  // namespace

TEST_F(BackKeyTest, OnTheSignInScreenNothingHappens) {
  // The wait after the key gives a screen change time to show before the screens are checked.
  EXPECT_EQ(Run("wait 1\nkey back\nwait 1.2\nexpect AuthCanvas active\nexpect Maps inactive"), "");
}

// The first press opens the question over the board, which stays active. The second must neither
// leave the board nor open the map.
TEST_F(BackKeyTest, OnTheBoardItAsksBeforeLeavingAndASecondPressStays) {
  // Leaving through the question is the board tests' (LevelEnd); here the keys alone.
  EXPECT_EQ(Run("call open_screen BoardCanvas\nwait 1.2\nexpect BoardCanvas active\n"
                "key back\nwait 0.5\nexpect DialogCanvas/general_dialog active\nexpect BoardCanvas active\n"
                "key back\nwait 0.5\nexpect BoardCanvas active\nexpect Maps inactive"),
            "");
}

TEST_F(BackKeyTest, InTheFortuneAreaItGoesBackToTheMapWithTheCameraHome) {
  EXPECT_EQ(Run("call open_screen FortuneArea\nwait 1.2\nexpect FortuneArea active\nkey back\nwait 1.2\nexpect Maps active\nexpect FortuneArea inactive"), "");
  // The map being active does not tell where the camera stands, so its x position is checked as
  // well.
  EXPECT_FLOAT_EQ(app->GameRuntime().MainCamera()->Object()->Position().x, 0);
}

TEST_F(BackKeyTest, OnTheMapItKeepsTheGameRunning) {
  EXPECT_EQ(Run("call open_screen Maps\nwait 1.2\nkey back\nwait 1.2\nexpect Maps active"), "");
  // The map would look the same with a quit already requested, so the request itself is checked.
  EXPECT_FALSE(app->QuitRequested()) << "quitting waits for the player to confirm";
}

// The first script closes the quit question with the second press; a question stacked on itself
// would still be there. In the second script level_complete is opened last and so closes first. It
// only turns inactive, while success_dialog is gone from the tree, hence the two different checks.
TEST_F(BackKeyTest, TheNewestDialogClosesFirstAndNoQuestionStacksOnItself) {
  // On the map: a press asks to quit, the next closes that question instead of asking again.
  EXPECT_EQ(Run("call open_screen Maps\nwait 1.2\nkey back\nwait 0.5\nkey back\nwait 2.5\n"
                "expect DialogCanvas/general_dialog missing"),
            "");
  // Dialogs opened through the hooks close by the back key, the newest first.
  EXPECT_EQ(Run("call show_dialog success\ncall show_dialog level_complete\nwait 0.5\n"
                "key back\nwait 0.6\nexpect DialogCanvas/levelCompleteDialog inactive\nexpect DialogCanvas/success_dialog active\n"
                "key back\nwait 2.5\nexpect DialogCanvas/success_dialog missing"),
            "");
  // Four presses of the back key in all, and none may have counted as a yes to quitting.
  EXPECT_FALSE(app->QuitRequested());
}
