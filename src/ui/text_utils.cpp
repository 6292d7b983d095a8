/*
 * Reads, writes and checks texts. SetTextID looks a text up through GetLocalText and hands it to
 * SetText, which picks the component with FindTextComponent and settles its direction; GetText
 * reads from the component found the same way. The other functions work on strings and numbers
 * alone. No state is kept here: the language and its direction come from LocalizationManager on
 * each call.
 */
#include "ui/text_utils.h"

#include <charconv>
#include <cmath>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/text.h"
#include "ui/localization_manager.h"

namespace lex {

namespace {

// Looks at the object's own components, not at its children, and takes the first one of the kind.
engine::Text* TextOfKind(const engine::SceneObject* object, engine::Text::Kind kind) {
  if (!object) return nullptr;
  for (auto& component : object->Components())
    if (auto* text = dynamic_cast<engine::Text*>(component.get()); text && text->kind == kind) return text;
  return nullptr;
}

// The start of the last UTF-8 character of a non-empty string.
size_t LastCharacterStart(std::string_view s) {
  // UTF-8 continuation bytes have the bits 10xxxxxx, so the loop steps back over them to the lead
  // byte. On an empty string size() - 1 would wrap round, hence the precondition.
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

std::string TextUtils::GetLocalText(const std::string& textID) {
  // Before the manager exists the caller gets UNDEFINED_TEXT and a log line, not a failure.
  if (LocalizationManager* manager = LocalizationManager::Instance()) return manager->GetText(textID);
  engine::LogError("localization", "no language table yet, asked for \"" + textID + "\"");
  return LocalizationManager::UNDEFINED_TEXT;
}

std::string TextUtils::GetLocalText(const engine::Component*, const std::string& textID) { return GetLocalText(textID); }

engine::Text* TextUtils::FindTextComponent(const engine::SceneObject* object) {
  // Kinds are the outer loop, so a right-to-left-aware text wins even when a plain UI text comes
  // before it among the components.
  for (auto kind : {engine::Text::Kind::RtlAware, engine::Text::Kind::Ui, engine::Text::Kind::World})
    if (engine::Text* text = TextOfKind(object, kind)) return text;
  return nullptr;
}

engine::Text* TextUtils::GetTextComponent(const engine::SceneObject* object) {
  return TextOfKind(object, engine::Text::Kind::RtlAware);
}

engine::Text* TextUtils::GetTextComponent3D(const engine::SceneObject* object) {
  return TextOfKind(object, engine::Text::Kind::World);
}

void TextUtils::SetText(engine::SceneObject* object, const std::string& text, std::optional<bool> isRTL) {
  engine::Text* component = FindTextComponent(object);
  if (!component) return;
  // With neither isRTL nor a language manager, right to left is assumed.
  bool rightToLeft = isRTL ? *isRTL : (LocalizationManager::Instance() ? LocalizationManager::Instance()->IsRTL() : true);
  // Comes after the choice above, so it overrides even an isRTL of true given by the caller.
  if (component->kind == engine::Text::Kind::RtlAware && !component->forceFix) rightToLeft = false;
  component->isRightToLeft = rightToLeft;
  component->text = text;
}

void TextUtils::SetTextID(engine::SceneObject* object, const std::string& textID, std::optional<bool> isRTL) {
  if (!object) return;
  SetText(object, GetLocalText(textID), isRTL);
}

std::string TextUtils::GetText(const engine::SceneObject* object) {
  engine::Text* component = FindTextComponent(object);
  return component ? component->text : std::string();
}

bool TextUtils::IsValidText(std::string_view text) {
  bool hasVisible = false;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // The bytes of a character outside ASCII are 0x80 or higher, so one such character fails the
    // whole text; so does a tab.
    if (u != '\n' && (u < 0x20 || u > 0x7E)) return false;
    // A line feed counts as visible here: "\n" alone passes, a lone space does not.
    if (u != ' ') hasVisible = true;
  }
  return hasVisible;
}

bool TextUtils::IsValidNameText(std::string_view text) {
  bool hasLetter = false;
  for (char c : text) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != ' ') return false;
    hasLetter = hasLetter || letter;
  }
  return hasLetter;
}

std::vector<std::string> TextUtils::SplitText(const std::string& text, const std::string& splitBy) {
  // An empty separator would be found at start again and again without moving it, and the loop
  // would not end.
  if (splitBy.empty()) return {text};
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(splitBy, start)) != std::string::npos; start = at + splitBy.size())
    pieces.push_back(text.substr(start, at - start));
  // The rest after the last separator is added even when empty: "a,,b," split at "," gives "a",
  // "", "b" and "". An empty text gives one empty piece.
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string TextUtils::Reverse(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    // Each turn moves one whole character from the end of the view, keeping its bytes in order.
    // Reversing single bytes would break characters longer than one.
    size_t start = LastCharacterStart(s);
    out.append(s.substr(start));
    s.remove_suffix(s.size() - start);
  }
  return out;
}

std::string TextUtils::CorrectHebrewEnding(const std::string& word) {
  if (word.empty()) return word;
  // Hebrew letters are two bytes in UTF-8, 0xD7 then the low byte; each final form is one below.
  size_t start = LastCharacterStart(word);
  // The length test comes first, so start + 1 is read only when that byte exists.
  if (word.size() - start != 2 || static_cast<unsigned char>(word[start]) != 0xD7) return word;
  unsigned char low = static_cast<unsigned char>(word[start + 1]);
  const unsigned char kaf = 0x9B, mem = 0x9E, nun = 0xA0, pe = 0xA4, tsadi = 0xA6;
  if (low != kaf && low != mem && low != nun && low != pe && low != tsadi) return word;
  std::string out = word;
  out[start + 1] = static_cast<char>(low - 1);
  return out;
}

double TextUtils::RoundHalfEven(double value, int places) {
  // With one place, 2.25 becomes 22.5, rounds to 22 and gives 2.2, while 2.75 becomes 27.5, rounds
  // to 28 and gives 2.8.
  double scale = std::pow(10.0, places);
  return std::nearbyint(value * scale) / scale;  // the default rounding mode takes halves to even
}

float TextUtils::RoundTo(float num, int numOfPlacesAfterDot) {
  return static_cast<float>(RoundHalfEven(static_cast<double>(num), numOfPlacesAfterDot));
}

namespace {
// A template so that a float is written with the digits a float needs: 0.1f gives "0.1", but
// widened to double it would show a long tail.
template <class Number>
std::string Shortest(Number value) {
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(value);
  std::string out(buffer, end);
  // Rounding -0.04 to one place leaves a negative zero, which is shown without its sign.
  return out == "-0" ? "0" : out;
}
}  // namespace

std::string TextUtils::ShortestDecimal(double value) { return Shortest(value); }

std::string TextUtils::ShortestDecimal(float value) { return Shortest(value); }

std::string TextUtils::ConvertNumber(int num) {
  // Negative numbers take this way too, so -5000 stays "-5000".
  if (num < 1000) return std::to_string(num);
  float thousands = static_cast<float>(num) / 1000.0f;
  // 1250 gives 1.25, rounded to the even digit as "1.2k"; 1999 gives 1.999, which rounds to 2 and
  // reads "2k".
  return ShortestDecimal(RoundHalfEven(static_cast<double>(thousands), 1)) + "k";
}

}  // namespace lex
