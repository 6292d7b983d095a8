#pragma once
// AnswerFeedback: how the board answers a traced word that is not a new right answer. Each
// outcome has its own motion and colour, so the player reads it at a glance:
// - wrong: the traced tiles shake side to side and flash red;
// - almost (the right word over other tiles): they pulse once in amber;
// - already found: they flash a calm blue while the word's slot (or picture) gives a nudge, to
//   show where it already stands.
// Afterwards each tile takes its resting look again, unless a new trace has taken it meanwhile.
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {
class SceneObject;
}

namespace lex {

class AnswerFeedback {
 public:
  AnswerFeedback() = delete;

  enum class Outcome { Wrong, Almost, AlreadyFound };

  static void Show(Outcome outcome, const std::vector<engine::Ref<engine::SceneObject>>& tiles);

  // The flash colours, for tests and the look.
  static constexpr const char* kWrongColor = "#FF8F87";
  static constexpr const char* kAlmostColor = "#FFC65C";
  static constexpr const char* kAlreadyFoundColor = "#9FD3FF";
};

}  // namespace lex
