#pragma once
// The letters an edition's words and grids are written in: A to Z for English, the 22 Hebrew
// letters without final forms for Hebrew. Every editor command that takes or checks letters asks
// here, so that a letter refused by one is refused by all, with the same hint on how to mend it.
#include <optional>
#include <string>
#include <vector>

namespace lex::editor {

const std::vector<std::string>& EditionLetters(bool isEnglish);
bool IsEditionLetter(const std::string& letter, bool isEnglish);

// The ordinary letter of a Hebrew final form (ם gives מ), or nothing.
std::optional<std::string> OrdinaryForm(const std::string& letter);
// The text with every Hebrew final form written as its ordinary letter.
std::string WithoutFinalForms(const std::string& text);

// Why `letter` is not a letter of the edition, with a hint where one helps ("ם" is a final
// form...); "" when it is one.
std::string LetterProblem(const std::string& letter, bool isEnglish);

// A letter as a message shows it: in quotes, or as U+XXXX when it cannot be seen (a space, NUL).
std::string ShownLetter(const std::string& letter);

}  // namespace lex::editor
