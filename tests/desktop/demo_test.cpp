// The demo that scripts/run plays without a display: a new player signs up, plays level 1 from
// the map and comes back with the pin on node 2, in each edition, with no debug hook (the game
// runs without --debug), and each step leaves its screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_game.h"
#include "support/temp_content.h"

namespace {

namespace fs = std::filesystem;

class Demo : public testing::TestWithParam<std::string> {};

TEST_P(Demo, ANewPlayerSignsUpPlaysLevelOneAndComesBackToTheMap) {
  testing_support::TempContent folder;
  const std::string script = (fs::path(LEXICARTA_CONTENT_DIR) / "scripts/demo" / ("first_level_" + GetParam() + ".txt")).string();
  // The script saves its screenshots beside the folder the game runs in.
  const fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  testing_support::GameRun run = testing_support::RunGame(
      {"--headless", "--size", "270x585", "--data-dir", folder.Path() + "/data", "--script", script});
  fs::current_path(before);
  const size_t failure = run.output.find("lexicarta: ");
  ASSERT_EQ(run.exitCode, 0) << (failure == std::string::npos ? run.output : run.output.substr(failure));
  for (const char* shot : {"01_sign_up", "03_map", "06_board", "08_level_complete", "09_back_on_the_map"})
    EXPECT_TRUE(fs::exists(fs::path(folder.Path()) / "shots" / (std::string(shot) + ".png"))) << shot;
}

INSTANTIATE_TEST_SUITE_P(Editions, Demo, testing::Values("he", "en"));

}  // namespace
