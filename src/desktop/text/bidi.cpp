/*
 * Gives a paragraph's characters their embedding levels through FriBidi, then puts a line's runs
 * in drawing order. The two steps share only the levels: the caller takes them from the first,
 * cuts the line into runs and passes one level per run to the second, along with the base level.
 */
#include "desktop/text/bidi.h"

#include <fribidi.h>

#include <algorithm>

namespace desktop {

std::vector<uint8_t> ParagraphLevels(const std::u32string& paragraph, BaseDirection base, uint8_t& baseLevel) {
  // Set before anything can return early, so an empty paragraph or a failed call still leaves a
  // usable base level; Auto counts as left to right there.
  baseLevel = base == BaseDirection::RightToLeft ? 1 : 0;
  std::vector<uint8_t> result(paragraph.size(), baseLevel);
  if (paragraph.empty()) return result;
  const auto* chars = reinterpret_cast<const FriBidiChar*>(paragraph.data());
  auto length = static_cast<FriBidiStrIndex>(paragraph.size());
  std::vector<FriBidiCharType> types(paragraph.size());
  std::vector<FriBidiBracketType> brackets(paragraph.size());
  std::vector<FriBidiLevel> levels(paragraph.size());
  fribidi_get_bidi_types(chars, length, types.data());
  fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
  FriBidiParType direction = base == BaseDirection::RightToLeft ? FRIBIDI_PAR_RTL
                             : base == BaseDirection::LeftToRight ? FRIBIDI_PAR_LTR
                                                                  : FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0)
    return result;  // out of memory: keep the base direction throughout
  // FriBidi has replaced `direction` with the one it resolved, which is how Auto gets its real
  // level.
  baseLevel = FRIBIDI_DIR_TO_LEVEL(direction);
  for (size_t i = 0; i < levels.size(); ++i) result[i] = static_cast<uint8_t>(levels[i]);
  return result;
}

std::vector<int> VisualOrder(const std::vector<uint8_t>& runLevels, uint8_t baseLevel) {
  std::vector<int> order(runLevels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (runLevels.empty()) return order;
  uint8_t highest = *std::max_element(runLevels.begin(), runLevels.end());
  // With no odd level the limit stays at 255 and the loop below never runs, leaving the logical
  // order.
  uint8_t lowestOdd = 255;
  for (uint8_t level : runLevels)
    if (level % 2 == 1) lowestOdd = std::min(lowestOdd, level);
  if (baseLevel % 2 == 1) lowestOdd = std::min(lowestOdd, baseLevel);
  // From the highest level down to the lowest odd one, reverse every maximal sequence of runs at
  // that level or higher.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < order.size();) {
      // Levels are looked up through `order` because earlier passes have already moved runs. With
      // levels {1, 2, 2} and base 1, level 2 gives {0, 2, 1}, then level 1 reverses everything to
      // {1, 2, 0}.
      if (runLevels[order[i]] < level) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < order.size() && runLevels[order[end]] >= level) ++end;
      std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(end));
      i = end;
    }
  }
  return order;
}

}  // namespace desktop
