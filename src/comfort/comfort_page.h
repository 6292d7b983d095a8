// ComfortPage: the rows of the "Comfort" page of the options, under the options' own rows. Each
// row reads its option as it is in force ("Look: Dark") and a tap steps it to the next value
// (text sizes and looks in turn, switches on and off, volumes down by a quarter and round
// again), kept with the local settings and applied at once.
//
// The options dialog hosts them as its "Comfort" page: one row per entry, showing `text` and
// running `choose` on a tap, then reading the rows again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lex {

struct ComfortRow {
  std::string text;
  std::function<void()> choose;
};

class ComfortPage {
 public:
  ComfortPage() = delete;
  // Top to bottom: text size, look, colour-blind-safe feedback, reduced motion, music volume,
  // effects volume, left-handed bar. Empty until the local settings are loaded.
  static std::vector<ComfortRow> Rows();
};

}  // namespace lex
