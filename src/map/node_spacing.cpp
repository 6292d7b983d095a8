/*
 * Fills each stretch of a path with evenly spaced node positions, by dividing its length into
 * steps and interpolating between its ends.
 */
#include "map/node_spacing.h"

#include <cmath>

namespace lex {

namespace {

float Distance(engine::Vec3 a, engine::Vec3 b) {
  engine::Vec3 d = b - a;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

int NodeCountBetween(engine::Vec3 from, engine::Vec3 to, float nodeHeight) {
  const float distance = Distance(from, to);
  float step = nodeHeight + 0.3f;
  // At nodeHeight 1 the step is 1.3: a distance of 4 gives 3 nodes, while 1.2 gives 0, so the bare
  // height is tried and gives 1.
  if (static_cast<int>(distance / step) == 0) step = nodeHeight;
  return step > 0 ? static_cast<int>(distance / step) : 0;
}

std::vector<engine::Vec3> NodePoints(const std::vector<engine::Vec3>& path, float nodeHeight) {
  std::vector<engine::Vec3> points;
  if (path.empty()) return points;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const int count = NodeCountBetween(path[i], path[i + 1], nodeHeight);
    for (int j = 0; j < count; ++j)
      points.push_back(engine::Lerp(path[i], path[i + 1], static_cast<float>(j) / static_cast<float>(count)));
  }
  points.push_back(path.back());
  return points;
}

}  // namespace lex
