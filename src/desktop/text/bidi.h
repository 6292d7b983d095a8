// Bidirectional text: the embedding level of each character of a paragraph (FriBidi, used only
// for levels and run boundaries) and the visual order of runs of a line. Characters inside a
// run stay in logical order; the shaper lays a right-to-left run out right to left itself, so
// nothing is ever reordered twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// The base direction of paragraphs: given, or found from the first letter with a strong
// direction (left to right when there is none).
enum class BaseDirection { LeftToRight, RightToLeft, Auto };

// Embedding levels of a paragraph: even levels run left to right, odd levels right to left. One
// level per code point; `baseLevel` gets the paragraph's own level (0 or 1).
std::vector<uint8_t> ParagraphLevels(const std::u32string& paragraph, BaseDirection direction, uint8_t& baseLevel);

// The order, left to right on the screen, in which to draw runs that have these levels (given in
// logical order) on a line of a paragraph whose base level is `baseLevel`.
std::vector<int> VisualOrder(const std::vector<uint8_t>& runLevels, uint8_t baseLevel);

}  // namespace desktop
