#include "puzzle/clue_card.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "puzzle/utf8_letters.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

bool IsWordLetter(const std::string& letter) {
  if (letter.size() > 1) return true;  // Hebrew and every other non-ASCII letter
  unsigned char c = static_cast<unsigned char>(letter[0]);
  return std::isalnum(c) || c == '\'';
}

// A Hebrew final form (ך ם ן ף ץ) as the plain letter the answers are written with.
std::string WithoutFinalForm(const std::string& letter) {
  if (letter.size() != 2 || static_cast<unsigned char>(letter[0]) != 0xD7) return letter;
  unsigned char low = static_cast<unsigned char>(letter[1]);
  if (low != 0x9A && low != 0x9D && low != 0x9F && low != 0xA3 && low != 0xA5) return letter;
  return std::string{letter[0], static_cast<char>(low + 1)};
}

// The words the card spells out, written as answers are: upper case, no final forms.
std::set<std::string> SpelledWords(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  for (const std::string& letter : SplitLetters(text + " ")) {
    if (IsWordLetter(letter)) {
      word += UpperCaseLetters(WithoutFinalForm(letter));
    } else if (!word.empty()) {
      words.insert(word);
      word.clear();
    }
  }
  return words;
}

}  // namespace

ClueCard::ClueCard(const std::string& text, const std::vector<std::string>& words) : words_(words) {
  int blanks = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text[at] == '_' ? text.find_first_not_of('_', at) : text.find('_', at);
    if (end == std::string::npos) end = text.size();
    pieces_.push_back({text.substr(at, end - at), text[at] == '_' ? blanks++ : -1});
    at = end;
  }
  if (blanks == 0) return;
  // Pair the blanks with the words in order, without the words the card spells out already.
  const std::set<std::string> spelled = SpelledWords(text);
  std::vector<int> open;
  for (int i = 0; i < static_cast<int>(words.size()); ++i)
    if (!spelled.count(UpperCaseLetters(words[i]))) open.push_back(i);
  if (static_cast<int>(open.size()) != blanks) {
    open.resize(words.size());
    for (int i = 0; i < static_cast<int>(words.size()); ++i) open[i] = i;
  }
  const bool paired = static_cast<int>(open.size()) == blanks;
  for (Piece& piece : pieces_)
    if (piece.word >= 0) piece.word = paired ? open[piece.word] : -2;  // -2: a blank that stays
}

bool ClueCard::Fill(const std::string& word) {
  for (Piece& piece : pieces_) {
    if (piece.word < 0 || piece.filled || words_[piece.word] != word) continue;
    piece.filled = true;
    piece.text = TextUtils::CorrectHebrewEnding(word);
    return true;
  }
  return false;
}

std::string ClueCard::Text() const {
  std::string text;
  for (const Piece& piece : pieces_) text += piece.text;
  return text;
}

int ClueCard::PairedBlanks() const {
  return static_cast<int>(std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.word >= 0; }));
}

}  // namespace lex
