// The shipped world: twelve islands on one climbing path, in the order of the welcome
// postcards, each crossed once, with room for the whole catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/template.h"
#include "map/map_dialogs.h"
#include "map/node_spacing.h"
#include "map/path_creator.h"
#include "support/game_runtime.h"

using lex::PathCreator;

namespace {

class WorldLayout : public testing::Test {
 protected:
  WorldLayout() {
    std::string error;
    engine::Template world = game.runtime.Scenes().Loader().GetTemplate("map/world", &error);
    EXPECT_TRUE(world) << error;
    engine::SceneObject* maps = engine::Instantiate(world, nullptr);
    maps->SetActive(true);
    game.Frames(1);
  }
  PathCreator& map() { return *PathCreator::instance; }

  // How many map levels an edition ships.
  static int ShippedLevels(const std::string& edition) {
    std::ifstream file(std::string(LEXICARTA_CONTENT_DIR) + "/levels/" + edition + "/levels.json");
    nlohmann::json order = nlohmann::json::parse(file, nullptr, false);
    int count = 0;
    for (const auto& name : order.value("levelsList", nlohmann::json::array()))
      if (name.get<std::string>().rfind("Level_", 0) == 0) ++count;
    return count;
  }

  testing_support::GameRuntime game;
};

}  // namespace

TEST_F(WorldLayout, ThePathClimbsOverTheTwelveIslandsInTheWelcomeOrderWithThirtyLevelsEach) {
  const PathCreator::LandLevels lands = map().SimulateIslands(360);
  ASSERT_EQ(lands.size(), 12u);
  for (size_t i = 0; i < lands.size(); ++i) {
    const auto& [island, numbers] = lands[i];
    EXPECT_EQ(island, lex::MapDialogs::kWelcomeCountries[i]);
    // Twenty-nine levels on the land, the thirtieth on the sea crossing to the next island.
    EXPECT_EQ(numbers.front(), static_cast<int>(30 * i + 1)) << island;
    EXPECT_EQ(numbers.back(), i + 1 < lands.size() ? static_cast<int>(30 * i + 29) : 360) << island;
    EXPECT_EQ(numbers.back() - numbers.front() + 1, static_cast<int>(numbers.size())) << island << " is crossed once";
  }
}

TEST_F(WorldLayout, ThePathHoldsMoreThanTheFullCatalogueAndClimbsAllTheWay) {
  const std::vector<engine::Vec3> path = map().PathPoints();
  const std::vector<engine::Vec3> nodes = lex::NodePoints(path, map().NodeHeight());
  EXPECT_EQ(nodes.size(), path.size());  // one node a point
  EXPECT_GE(nodes.size(), 360u);
  for (size_t i = 1; i < path.size(); ++i) {
    EXPECT_GT(path[i].y, path[i - 1].y) << "point " << i + 1 << " goes down";
    EXPECT_LE(std::abs(path[i].x), 1.6f) << "point " << i + 1 << " leaves a phone's view";
  }
  // Every island a node stands on holds it whole: no node is filed under two islands.
  const PathCreator::LandLevels all = map().SimulateIslands(static_cast<int>(nodes.size()));
  int filed = 0;
  for (const auto& [island, numbers] : all) filed += static_cast<int>(numbers.size());
  EXPECT_EQ(filed, static_cast<int>(nodes.size()) - 11);  // all but the eleven sea crossings
}

TEST_F(WorldLayout, EveryShippedLevelGetsANodeAndTheIslandsFillInOrder) {
  const int capacity = static_cast<int>(map().PathPoints().size());
  for (const char* edition : {"he", "en"}) {
    const int levels = ShippedLevels(edition);
    ASSERT_GT(levels, 0) << edition;
    const PathCreator::LandLevels lands = map().SimulateIslands(levels);
    const size_t islands = std::min<size_t>(12, static_cast<size_t>((std::min(levels, capacity) + 29) / 30));
    EXPECT_EQ(lands.size(), islands) << edition << ": " << levels << " levels";
    EXPECT_LE(levels, capacity) << edition << ": levels past " << capacity << " would share the path's last node";
  }
}
