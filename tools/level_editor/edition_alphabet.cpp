/*
 * Decides whether a letter belongs to an edition and words the message when it does not.
 * LetterProblem looks the letter up in the edition's alphabet first and then picks the hint that
 * fits: lower case, a final form or the other language. Letters are UTF-8 strings, since a Hebrew
 * letter takes two bytes, and ShownLetter decodes them only to tell whether they can be seen in a
 * message.
 */
#include "tools/level_editor/edition_alphabet.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "puzzle/level.h"
#include "puzzle/utf8_letters.h"

namespace lex::editor {

namespace {

const std::map<std::string, std::string>& FinalForms() {
  static const std::map<std::string, std::string> forms = {{"ך", "כ"}, {"ם", "מ"}, {"ן", "נ"}, {"ף", "פ"}, {"ץ", "צ"}};
  return forms;
}

// The code point of a one-letter text, or nothing for a stray byte.
std::optional<unsigned> CodePoint(const std::string& letter) {
  // Empty text gets 0 here and is then turned away by the length test below.
  const auto lead = static_cast<unsigned char>(letter.empty() ? 0 : letter[0]);
  if (letter.size() == 1) return lead < 0x80 ? std::optional<unsigned>(lead) : std::nullopt;
  if (letter.size() < 2 || letter.size() > 4) return std::nullopt;
  // The lead byte of a longer sequence carries fewer bits of the value, and each byte after it
  // adds six. For ם, bytes D7 9D: D7 & 1F is 17, shifted by six it is 5C0, and with 1D from the
  // second byte the result is U+05DD.
  const unsigned leadBits = letter.size() == 2 ? 0x1Fu : letter.size() == 3 ? 0x0Fu : 0x07u;
  unsigned value = lead & leadBits;
  for (std::size_t i = 1; i < letter.size(); ++i) value = (value << 6) | (static_cast<unsigned char>(letter[i]) & 0x3Fu);
  return value;
}

// Spaces, control characters and marks of direction or width: a message names them by number.
bool IsInvisible(unsigned code) {
  return code <= 0x20 || code == 0x7F || (code >= 0x80 && code <= 0xA0) || (code >= 0x2000 && code <= 0x200F) ||
         (code >= 0x2028 && code <= 0x202F) || code == 0xFEFF;
}

bool IsLatin(const std::string& letter, char first, char last) {
  return letter.size() == 1 && letter[0] >= first && letter[0] <= last;
}

}  // namespace

const std::vector<std::string>& EditionLetters(bool isEnglish) {
  // The alphabets are read from a default-built Level, so the editor keeps no second copy. Being
  // static, it outlives the references handed out.
  static const Level alphabets;
  return isEnglish ? alphabets.enLetters : alphabets.hebLetters;
}

bool IsEditionLetter(const std::string& letter, bool isEnglish) {
  const std::vector<std::string>& letters = EditionLetters(isEnglish);
  return std::find(letters.begin(), letters.end(), letter) != letters.end();
}

std::optional<std::string> OrdinaryForm(const std::string& letter) {
  const auto found = FinalForms().find(letter);
  return found == FinalForms().end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string WithoutFinalForms(const std::string& text) {
  std::string written;
  // The text is split first because the lookup needs whole letters, not bytes.
  for (const std::string& letter : SplitLetters(text)) written += OrdinaryForm(letter).value_or(letter);
  return written;
}

std::string ShownLetter(const std::string& letter) {
  const std::optional<unsigned> code = CodePoint(letter);
  if (code && !IsInvisible(*code)) return "\"" + letter + "\"";
  char text[16];
  if (code) {
    std::snprintf(text, sizeof text, "U+%04X", *code);
  } else {
    // Reached for text that CodePoint cannot read, and names its first byte only. For empty text
    // letter[0] is the closing NUL, which gives "byte 0x00".
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(static_cast<unsigned char>(letter[0])));
  }
  return text;
}

std::string LetterProblem(const std::string& letter, bool isEnglish) {
  if (IsEditionLetter(letter, isEnglish)) return {};
  const std::string shown = ShownLetter(letter);
  const bool isHebrew = HasHebrewLetters(letter);
  if (isEnglish) {
    if (IsLatin(letter, 'a', 'z')) return shown + " is lower case: write " + ShownLetter(UpperCaseLetters(letter)) + " (level upper does it)";
    if (isHebrew) return shown + " is a Hebrew letter, but the level is English (\"isEnglish\": true)";
    return shown + " is not a letter of the English alphabet (A to Z)";
  }
  // Tested before the general message, so that the writer is told which letter to use instead.
  if (const std::optional<std::string> ordinary = OrdinaryForm(letter)) {
    return shown + " is a final form: write " + ShownLetter(*ordinary) + " (the board shows final forms itself)";
  }
  if (IsLatin(letter, 'A', 'Z') || IsLatin(letter, 'a', 'z')) {
    return shown + " is not Hebrew, but the level is Hebrew (an English level sets \"isEnglish\": true)";
  }
  return shown + " is not a letter of the Hebrew alphabet (the 22 letters without final forms)";
}

}  // namespace lex::editor
