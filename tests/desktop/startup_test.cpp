// The lexicarta command from start to its first frames, run as a player or a server would.
#include <gtest/gtest.h>

#include "desktop_fixture.h"

using namespace desktop_testing;

TEST(Startup, HeadlessRunDrawsTheGameAndSavesAPicture) {
  testing_support::TempContent data;
  std::string shot = data.Path() + "/shot.png";
  CommandResult run = RunLexicarta({"--headless", "--frames", "120", "--screenshot", shot, "--data-dir", data.Path()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Picture picture(shot);
  ASSERT_TRUE(picture.Ok());
  EXPECT_EQ(picture.Width(), 540);
  EXPECT_EQ(picture.Height(), 1170);
  // Not one flat colour: something is drawn over the background.
  Rgb background = picture.At(0, 0);
  int different = 0;
  for (int y = 0; y < picture.Height(); y += 2)
    for (int x = 0; x < picture.Width(); x += 2) {
      Rgb p = picture.At(x, y);
      different += std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60;
    }
  EXPECT_GT(different, 200) << "the picture is blank";
}

TEST(Startup, BadOptionsAndMissingContentEndWithExitCodeTwo) {
  testing_support::TempContent data, content;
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
