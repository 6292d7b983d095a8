// Which island each node stands on, filed as the path meets the islands, and the questions the
// game asks of it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene_object.h"
#include "map/path_creator.h"
#include "player/common_data.h"
#include "player/db_user.h"

using lex::PathCreator;

namespace {

struct Lands {
  engine::SceneObject a{"egypt"}, b{"france"}, sea{"water"};
  PathCreator::LandLevels lands;
  std::string land;
  std::vector<int> run;
  int number = 0;
  Lands() {
    a.SetTag("MapLand");
    b.SetTag("MapLand");
    sea.SetTag("Sea");
  }
  // Files the next nodes on one object (nullptr: on nothing).
  void On(engine::SceneObject* hit, int nodes = 1) {
    for (int i = 0; i < nodes; ++i) PathCreator::FileLand(lands, land, run, hit, ++number);
  }
  void End() { PathCreator::FileLand(lands, land, run, nullptr, number); }
};

}  // namespace

TEST(LandBookkeeping, IslandRunsAreFiledUnderTheirNamesAndSeaRunsNowhere) {
  Lands path;
  path.On(&path.a, 3);
  path.On(&path.sea, 2);
  path.On(&path.b, 2);
  path.End();
  ASSERT_EQ(path.lands.size(), 2u);
  EXPECT_EQ(path.lands[0], (std::pair<std::string, std::vector<int>>{"egypt", {1, 2, 3}}));
  EXPECT_EQ(path.lands[1], (std::pair<std::string, std::vector<int>>{"france", {6, 7}}));
}

TEST(LandBookkeeping, StraightFromOneIslandToTheNextTheFirstNodeGoesToTheNewIsland) {
  Lands path;
  path.On(&path.a, 2);
  path.On(&path.b, 2);
  path.End();
  ASSERT_EQ(path.lands.size(), 2u);
  EXPECT_EQ(path.lands[1].second, (std::vector<int>{3, 4}));
}

TEST(LandBookkeeping, ASecondCrossingOfAnIslandReplacesTheFirst) {
  Lands path;
  path.On(&path.a, 2);
  path.On(&path.sea);
  path.On(&path.a, 2);  // the same island crossed again: its first run is lost
  path.End();
  ASSERT_EQ(path.lands.size(), 1u);
  EXPECT_EQ(path.lands[0].second, (std::vector<int>{4, 5}));
}
