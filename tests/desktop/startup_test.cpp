// The lexicarta command from start to its first frames, run as a player or a server would.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop_fixture.h"
#include "platform/prefs_store_sodium.h"

using namespace desktop_testing;

TEST(Startup, HeadlessRunDrawsTheGameAndSavesAPicture) {
  testing_support::TempContent data;
  std::string shot = data.Path() + "/shot.png";
  CommandResult run = RunLexicarta({"--headless", "--frames", "120", "--screenshot", shot, "--data-dir", data.Path()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Picture picture(shot);
  ASSERT_TRUE(picture.Ok());
  // No --size is given, so this is also the check of the default picture size.
  EXPECT_EQ(picture.Width(), 540);
  EXPECT_EQ(picture.Height(), 1170);
  // Not one flat colour: something is drawn over the background.
  Rgb background = picture.At(0, 0);
  // Counts the sampled pixels that differ clearly from the top left corner. Every second pixel in
  // both directions gives 270 x 585 = 157950 samples, of which more than 200 must differ.
  int different = 0;
  for (int y = 0; y < picture.Height(); y += 2)
    for (int x = 0; x < picture.Width(); x += 2) {
      Rgb p = picture.At(x, y);
      // The comparison applies to the whole sum, so each pixel adds 0 or 1. Differences of 20, 20
      // and 20 make 60 and do not count; 21, 20 and 20 make 61 and do.
      different += std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60;
    }
  EXPECT_GT(different, 200) << "the picture is blank";
}

TEST(Startup, BadOptionsAndMissingContentEndWithExitCodeTwo) {
  testing_support::TempContent data, content;
  // This folder exists but lists a scene that has no file, so the run gets past the folder check
  // and fails while starting the game.
  content.Write("scenes/scenes.json", R"({"scenes": ["Missing"]})");
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--no-such-option"}, "usage: lexicarta"},
      {{"--headless"}, "--headless needs --frames N, --script FILE or --autoplay"},
      {{"--headless", "--frames", "1", "--data-dir", data.Path(), "--content", data.Path() + "/nowhere"},
       "no content folder"},
      {{"--headless", "--frames", "1", "--data-dir", data.Path(), "--content", content.Path()},
       "cannot start the game"},
  };
  for (const Case& c : cases) {
    CommandResult run = RunLexicarta(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments[0];
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

namespace {

std::string ScriptPath(const char* name) { return std::string(LEXICARTA_SOURCE_DIR) + "/tests/desktop/scripts/" + name; }

// Each call is a run of its own; only the data folder passes state from one to the next. The size
// is half of 540x1170 each way, which keeps the shape of the screen.
CommandResult RunScript(const testing_support::TempContent& data, const char* script) {
  return RunLexicarta({"--headless", "--lang", "en", "--size", "270x585", "--data-dir", data.Path(), "--script",
                       ScriptPath(script)});
}

}  // namespace

TEST(Startup, AFirstStartSignsUpThroughTheFormAndASecondGoesStraightToTheMap) {
  testing_support::TempContent data;
  // The order matters: returning_start.txt expects the player that this run leaves in the folder.
  CommandResult first = RunScript(data, "first_start.txt");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  CommandResult second = RunScript(data, "returning_start.txt");
  EXPECT_EQ(second.exitCode, 0) << second.output;
}

TEST(Startup, ClearingTheDataAsksFirstAndKeepsTheCloudCopy) {
  testing_support::TempContent data;
  // Signing up first gives the clearing something to remove.
  ASSERT_EQ(RunScript(data, "first_start.txt").exitCode, 0);
  CommandResult refused = RunLexicarta({"--clear-data", "--data-dir", data.Path()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.output.find("add --yes"), std::string::npos) << refused.output;
  // The bundles folder serves as the mark: still there after the refusal, gone after the confirmed
  // clearing.
  EXPECT_TRUE(std::filesystem::exists(data.Path() + "/bundles"));

  CommandResult cleared = RunLexicarta({"--clear-data", "--yes", "--data-dir", data.Path()});
  ASSERT_EQ(cleared.exitCode, 0) << cleared.output;
  EXPECT_FALSE(std::filesystem::exists(data.Path() + "/bundles"));
  // Opened only after the run has ended, so it reads what the clearing left on disk: no User, but
  // an AppVersion.
  platform::SodiumPrefsStore store(data.Path());
  EXPECT_FALSE(store.HasKey("User"));
  EXPECT_EQ(store.Get("AppVersion"), "1.0.0");
  // The cloud still knows this device: the next start finds the player again.
  EXPECT_EQ(RunScript(data, "returning_start.txt").exitCode, 0);
}
