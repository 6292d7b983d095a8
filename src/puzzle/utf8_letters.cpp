/*
 * Walks UTF-8 text one letter at a time for splitting, counting and reversing, all by the same
 * length rule, so their results agree. Upper-casing and the Hebrew test work on bytes directly.
 */
#include "puzzle/utf8_letters.h"

#include <algorithm>

namespace lex {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Byte length of the letter that starts at text[at].
std::size_t LetterLength(std::string_view text, std::size_t at) {
  // The lead byte gives the length: 0xD7 is at least 0xC0 and below 0xE0, so a Hebrew letter has 2
  // bytes, and the bytes D7 90 D7 91 make two letters.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A letter cut off by the end of the text counts as single bytes. The result is at least 1, so
  // the loops that add it to their position come to an end.
  if (length == 1 || at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 1;
  }
  return length;
}

}  // namespace

std::vector<std::string> SplitLetters(std::string_view text) {
  std::vector<std::string> letters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = LetterLength(text, at);
    letters.emplace_back(text.substr(at, length));
    at += length;
  }
  return letters;
}

std::size_t CountLetters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += LetterLength(text, at)) ++count;
  return count;
}

std::string ReverseLetters(std::string_view text) {
  std::vector<std::string> letters = SplitLetters(text);
  std::reverse(letters.begin(), letters.end());
  std::string reversed;
  reversed.reserve(text.size());
  for (const std::string& letter : letters) reversed += letter;
  return reversed;
}

std::string UpperCaseLetters(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Bytes of multi-byte letters have the high bit set and fall outside this range, so they pass
    // through unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool HasHebrewLetters(std::string_view text) {
  // Hebrew letters are U+05D0..U+05EA: lead byte 0xD7, second byte 0x90..0xAA.
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto next = static_cast<unsigned char>(text[at + 1]);
    // In valid UTF-8 0xD7 is a lead byte and not a continuation, so testing every byte pair cannot
    // match across two letters.
    if (lead == 0xD7 && next >= 0x90 && next <= 0xAA) return true;
  }
  return false;
}

}  // namespace lex
