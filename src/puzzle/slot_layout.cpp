/*
 * Packs words into centred rows of letter boxes by trying whole box sizes from large to small. For
 * each size the spacing is derived from the box, the words are flowed left to right and the result
 * is scored, and the best layout that fits is kept. Mirroring for right-to-left comes last, so the
 * scoring function sees left-to-right positions.
 */
#include "puzzle/slot_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace lex {

namespace {

// Five letters at box 40 and gap 4 take 5 * 40 + 4 * 4 = 216; the clamp keeps the gap count at
// zero for an empty word.
float WordWidth(int letters, float box, float gap) { return float(letters) * box + float(std::max(letters - 1, 0)) * gap; }

// Flows the words into rows at one box size; false when a word is wider than the strip or the
// rows are taller than it.
bool Flow(const std::vector<int>& letterCounts, float width, float maxHeight, SlotLayout& layout) {
  layout.words.assign(letterCounts.size(), {});
  std::vector<float> rowWidths;
  float used = 0;
  bool wordsFit = true;
  for (size_t i = 0; i < letterCounts.size(); ++i) {
    float wordWidth = WordWidth(letterCounts[i], layout.box, layout.gap);
    // An overflow is only noted and the flow goes on, because LayOutSlots still shows this layout
    // when nothing fits.
    wordsFit = wordsFit && wordWidth <= width;
    if (rowWidths.empty() || used + layout.wordGap + wordWidth > width) {
      rowWidths.push_back(0);
      used = wordWidth;
    } else {
      used += layout.wordGap + wordWidth;
    }
    rowWidths.back() = used;
    layout.words[i] = {static_cast<int>(rowWidths.size()) - 1, used - wordWidth, wordWidth};
  }
  layout.rows = static_cast<int>(rowWidths.size());
  layout.height = float(layout.rows) * layout.box + float(std::max(layout.rows - 1, 0)) * layout.rowGap;
  for (SlotLayout::Word& word : layout.words) word.x += (width - rowWidths[word.row]) / 2;
  return wordsFit && layout.height <= maxHeight;
}

void SetSpacing(SlotLayout& layout, float box) {
  layout.box = box;
  // A box of 40 gives a gap of 4, a wordGap of 22 and a rowGap of 8.8 rounded to 9.
  layout.gap = std::round(box * 0.1f);
  layout.wordGap = std::round(box * 0.55f);
  layout.rowGap = std::round(box * 0.22f);
}

}  // namespace

float SlotLayout::LetterX(int index, int letterCount, bool rightToLeft) const {
  int place = rightToLeft ? letterCount - 1 - index : index;
  return float(place) * (box + gap);
}

SlotLayout LayOutSlots(const std::vector<int>& letterCounts, float width, float maxHeight, float maxBox,
                       bool rightToLeft, const std::function<float(const SlotLayout&)>& worth) {
  SlotLayout layout, candidate;
  // Lower than a worth of zero, so a value still negative after the loop means that no size was
  // accepted.
  float best = -1;
  for (float box = std::floor(std::max(maxBox, kSmallestLetterBox)); box >= kSmallestLetterBox; box -= 1) {
    SetSpacing(candidate, box);
    if (!Flow(letterCounts, width, maxHeight, candidate)) continue;
    // Among layouts of equal worth the larger boxes win: they come first.
    float value = worth ? worth(candidate) : candidate.box;
    if (value > best) {
      best = value;
      layout = candidate;
    }
    if (!worth) break;
  }
  if (best < 0) {  // even the smallest boxes overflow: show them anyway
    SetSpacing(layout, kSmallestLetterBox);
    Flow(letterCounts, width, maxHeight, layout);
    layout.fits = false;
  }
  if (rightToLeft)
    for (SlotLayout::Word& word : layout.words) word.x = width - word.x - word.width;
  return layout;
}

}  // namespace lex
