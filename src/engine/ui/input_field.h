// InputField: an editable text line. A tap focuses it; the front end sends typed text and
// backspace to the focused field. Its text and placeholder are shown by two child texts.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/ref.h"

namespace engine {

class Text;

class InputField : public ComponentOf<InputField> {
 public:
  static constexpr uint32_t kKindBit = kind::InputField;
  std::string KindName() const override { return "InputField"; }
  InputField() = default;
  InputField(const InputField& other);

  std::string text;
  int characterLimit = 0;  // 0 = no limit (counted in code points)
  Ref<Text> textComponent;
  Ref<Text> placeholder;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  // The return key was pressed in the field (after onEndEdit).
  Event<const std::string&> onSubmit;

  void SetText(std::string value);
  void Type(std::string_view typed);  // inserts at the end
  void Backspace();
  // Ends the editing and hands the text on (the return key).
  void Submit();
  bool IsFocused() const;
  void Focus();
  void Unfocus();

  uint32_t PointerEvents() const override { return kPointerClick; }
  void OnPointerClick(PointerEvent&) override { Focus(); }
  void RemapReferences(const ObjectMap& map) override;
  void OnDisable() override;

 private:
  void Refresh();
};

}  // namespace engine
