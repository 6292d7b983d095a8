#pragma once
// Letters of UTF-8 text. Words and grid cells hold one letter per character, and a Hebrew letter
// is two bytes, so every comparison, count and reversal of words goes letter by letter.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lex {

// The text split into letters (one code point each; a stray byte counts as one letter).
std::vector<std::string> SplitLetters(std::string_view text);

std::size_t CountLetters(std::string_view text);

// The letters in reverse order.
std::string ReverseLetters(std::string_view text);

// a-z become A-Z; every other letter stays as it is (Hebrew has no case).
std::string UpperCaseLetters(std::string_view text);

// True when the text holds a Hebrew letter, so it reads right to left.
bool HasHebrewLetters(std::string_view text);

}  // namespace lex
