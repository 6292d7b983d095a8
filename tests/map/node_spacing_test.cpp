// Where nodes stand on the path: one rule for the build, the simulation and the editor.
#include <gtest/gtest.h>

#include "map/node_spacing.h"

using lex::NodeCountBetween;
using lex::NodePoints;

TEST(NodeSpacing, APairGivesAsManyNodesAsWholeStepsFitBetweenItsPoints) {
  struct Case {
    float distance;
    int nodes;
  };
  // Node height 1: a step is 1.3, or 1 when not even one such step fits.
  for (Case c : {Case{1.5f, 1}, Case{1.2f, 1}, Case{0.8f, 0}, Case{2.6f, 2}, Case{3.95f, 3}, Case{0, 0}})
    EXPECT_EQ(NodeCountBetween({0, 0, 0}, {0, c.distance, 0}, 1.0f), c.nodes) << c.distance;
  EXPECT_EQ(NodeCountBetween({0, 0, 0}, {0.9f, 1.2f, 0}, 1.0f), 1);  // the distance, not its height
}

TEST(NodeSpacing, NodesSpreadEvenlyFromEachPointAndTheLastPointHasOneOfItsOwn) {
  std::vector<engine::Vec3> points = NodePoints({{0, 0, 0}, {0, 0.8f, 0}, {0, 3.4f, 0}, {0, 4.9f, 0}}, 1.0f);
  // 0 -> 0.8 gives nothing; 0.8 -> 3.4 gives 2 (0.8 and 2.1); 3.4 -> 4.9 gives 1; then 4.9.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_FLOAT_EQ(points[0].y, 0.8f);
  EXPECT_FLOAT_EQ(points[1].y, 2.1f);
  EXPECT_FLOAT_EQ(points[2].y, 3.4f);
  EXPECT_FLOAT_EQ(points[3].y, 4.9f);
  EXPECT_TRUE(NodePoints({}, 1.0f).empty());
  EXPECT_EQ(NodePoints({{2, 3, 0}}, 1.0f).size(), 1u);
}
