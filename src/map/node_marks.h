// NodeMarks: shapes that tell a map node's state without its colour, for players who turn on
// colour-blind-safe feedback: a tick on a level done, a ring round the current one, a padlock on
// a level still locked, and a star on a gold level besides. Each node keeps its marks as
// children; they show while the option is on and hide when it is turned off.
#pragma once

namespace engine {
class SceneObject;
}

namespace lex {

enum class NodeState { Done, Current, Locked };

class NodeMarks {
 public:
  NodeMarks() = delete;

  // Gives `node` the mark of `state` in place of the one it had.
  static void MarkState(engine::SceneObject* node, NodeState state);
  static void MarkGold(engine::SceneObject* node);
  // Shows or hides the marks of `node` for the option in force.
  static void Follow(engine::SceneObject* node, bool colourBlindSafe);

  static const char* SpriteOf(NodeState state);
  static constexpr const char* kStateMark = "state_mark";
  static constexpr const char* kGoldMark = "gold_mark";
  static constexpr const char* kGoldSprite = "Maps/node_mark_gold";
};

}  // namespace lex
