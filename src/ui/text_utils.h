// Text helpers every screen uses: localized texts, putting text on a scene object with the
// right text direction, reading it back, validating typed text, and small string operations
// (splitting, Hebrew final letters, rounding, short counter numbers).
//
// Strings are UTF-8. Text components come in three kinds, always tried in the order
// right-to-left-aware, plain UI, world.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Component;
class Text;
}  // namespace engine

namespace lex {

class TextUtils {
 public:
  TextUtils() = delete;

  static constexpr const char* MAIN_TXT_COLOR = "#4F8BA8";

  static std::string GetLocalText(const std::string& textID);
  static std::string GetLocalText(const engine::Component* component, const std::string& textID);

  // Puts `text` on the object's text component. The right-to-left flag is `isRTL` when given,
  // else the current language's direction; a right-to-left-aware text without force-fix always
  // gets false (it orders Hebrew itself). The flag is set before the text.
  static void SetText(engine::SceneObject* object, const std::string& text, std::optional<bool> isRTL = std::nullopt);
  static void SetTextID(engine::SceneObject* object, const std::string& textID,
                        std::optional<bool> isRTL = std::nullopt);
  // The text of the first text component; empty when there is none.
  static std::string GetText(const engine::SceneObject* object);
  // The first text component in kind order, or nullptr.
  static engine::Text* FindTextComponent(const engine::SceneObject* object);
  static engine::Text* GetTextComponent(const engine::SceneObject* object);    // right-to-left-aware
  static engine::Text* GetTextComponent3D(const engine::SceneObject* object);  // world text

  static bool IsValid(const std::optional<std::string>& s) { return s && !s->empty(); }
  // Printable ASCII and line feeds only, and not only spaces.
  static bool IsValidText(std::string_view text);
  // English letters and spaces only, and not only spaces.
  static bool IsValidNameText(std::string_view text);
  // Splits at every occurrence of the whole of `splitBy`; empty pieces stay.
  static std::vector<std::string> SplitText(const std::string& text, const std::string& splitBy);
  // The characters in reverse order (code points, so the result stays valid UTF-8).
  static std::string Reverse(std::string_view s);
  // A Hebrew letter at the end of the word becomes its final form (kaf, mem, nun, pe, tsadi).
  static std::string CorrectHebrewEnding(const std::string& word);
  // Rounded to that many decimal places, halves to the even digit.
  static float RoundTo(float num, int numOfPlacesAfterDot = 0);
  static double RoundHalfEven(double value, int places);
  // 999 stays "999"; from 1000 on thousands with one decimal: "1k", "1.5k", "12.3k".
  static std::string ConvertNumber(int num);
  // A number in its shortest decimal form with "." and no trailing ".0" ("2.5", "120").
  static std::string ShortestDecimal(double value);
  static std::string ShortestDecimal(float value);
};

}  // namespace lex
