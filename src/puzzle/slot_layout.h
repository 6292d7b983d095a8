#pragma once
// SlotLayout: where the word slots go above the grid. Every word gets one box per letter, so its
// length is a hint the player can see; the words flow into rows in their order, at the box size
// that is worth most among those where every row fits the width and all rows fit the height.
// Rows are centred; right-to-left levels start each row at the right.
#include <functional>
#include <vector>

namespace lex {

struct SlotLayout {
  float box = 0;      // side of one letter box
  float gap = 0;      // between the boxes of a word
  float wordGap = 0;  // between two words of a row
  float rowGap = 0;
  int rows = 0;
  float height = 0;   // of all rows together
  bool fits = true;   // false: even the smallest boxes overflow (the layout is the smallest)
  struct Word {
    int row = 0;
    float x = 0;      // left edge within the strip
    float width = 0;
  };
  std::vector<Word> words;

  // The left edge of letter `index` of a word, from the word's left edge.
  float LetterX(int index, int letterCount, bool rightToLeft) const;
};

// Smallest box the layout goes down to, in layout units.
inline constexpr float kSmallestLetterBox = 22;

// `worth` weighs the layouts that fit (the board weighs what each leaves the grid); without it,
// the largest boxes win.
SlotLayout LayOutSlots(const std::vector<int>& letterCounts, float width, float maxHeight, float maxBox,
                       bool rightToLeft, const std::function<float(const SlotLayout&)>& worth = nullptr);

}  // namespace lex
