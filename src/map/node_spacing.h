// Where the level nodes stand along the map's path. The build, the design-time simulation and
// the editor's report all walk the path with this one rule, so that they agree node for node.
#pragma once

#include <vector>

#include "engine/math.h"

namespace lex {

// The node points of a path (its points in order, lowest on the map first) for nodes of drawn
// height `nodeHeight`: each pair of consecutive points gives `count` points from the first
// towards the second, evenly spaced, where count is how many steps of nodeHeight + 0.3 fit
// between them (or of nodeHeight alone when not even one such step fits); the last path point
// gives one more. A pair too short for a node gives none.
std::vector<engine::Vec3> NodePoints(const std::vector<engine::Vec3>& path, float nodeHeight);

// How many node points the pair from `from` to `to` gives.
int NodeCountBetween(engine::Vec3 from, engine::Vec3 to, float nodeHeight);

}  // namespace lex
