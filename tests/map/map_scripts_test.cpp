// The map's end-to-end scripts of content/scripts/map: each sets a player up through the debug
// hooks, plays on the map and through the board as a player would (an island's last level and
// its upgrades gate, the daily level through its calendar, a VIP floor in the laboratory), and
// ends back on the map, which the scene the game leaves behind must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/run_game.h"
#include "support/scene_dump_reading.h"
#include "support/temp_content.h"

namespace {

namespace fs = std::filesystem;

class MapScript : public testing::TestWithParam<std::string> {};

TEST_P(MapScript, PlaysOnTheMapAndEndsBackOnIt) {
  testing_support::TempContent data;
  const std::string script = (fs::path(LEXICARTA_CONTENT_DIR) / "scripts/map" / (GetParam() + ".txt")).string();
  const std::string dump = data.Path() + "/end.json";
  testing_support::GameRun run = testing_support::RunGame(
      {"--headless", "--debug", "--size", "270x480", "--data-dir", data.Path(), "--script", script, "--dump-scene", dump});
  const size_t failure = run.output.find("lexicarta: ");
  ASSERT_EQ(run.exitCode, 0) << (failure == std::string::npos ? run.output : run.output.substr(failure));
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(dump), nullptr, false);
  ASSERT_TRUE(scene.is_object() && scene.contains("root")) << "no scene dump at " << dump;
  EXPECT_TRUE(testing_support::ShownInDump(scene["root"], "Maps")) << "the map is not shown at the end";
}

INSTANTIATE_TEST_SUITE_P(Content, MapScript, testing::Values("island_end_he", "daily_en", "vip_he"));

}  // namespace
