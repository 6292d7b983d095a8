#pragma once
// ClueCard: the text of a level's card as the board writes it out. A card may leave blanks
// ("____") for the answers, as proverbs do; each answer the player finds is written into its
// blank, so the sentence completes itself as the level goes on.
//
// Which blank takes which word: the words in their order, leaving out those that the card already
// spells out itself (MEASURE in "Measure _____, ___ ____"). When blanks and words still do not
// pair up one to one, the blanks stay as they are: a card is never filled with the wrong word.
#include <string>
#include <vector>

namespace lex {

class ClueCard {
 public:
  ClueCard() = default;
  ClueCard(const std::string& text, const std::vector<std::string>& words);

  // Writes `word` (final forms restored) into its next blank still open; false when it has none.
  bool Fill(const std::string& word);
  // The card as it reads now.
  std::string Text() const;
  // How many blanks the card pairs with words.
  int PairedBlanks() const;

 private:
  struct Piece {
    std::string text;  // the literal text, or the blank's underscores
    int word = -1;     // a blank: the index into words_; -1 for literal text
    bool filled = false;
  };
  std::vector<Piece> pieces_;
  std::vector<std::string> words_;
};

}  // namespace lex
