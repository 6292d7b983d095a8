/*
 * Edits a text and keeps its child texts in step. Type and Backspace pass a whole new string to
 * SetText, which cuts it to the limit, refreshes the children and then raises onValueChanged.
 * Focus lives in the current runtime's input, so a field has none without a runtime.
 */
#include "engine/ui/input_field.h"

#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/text_measurer.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
template <class T>
Ref<T> Remapped(const Ref<T>& ref, const ObjectMap& map) {
  if (!ref) return ref;
  auto it = map.find(ref->Object());
  // An object missing from the map keeps its old reference.
  return it == map.end() ? ref : Ref<T>(it->second->template GetComponent<T>());
}

size_t LastCodePointStart(const std::string& text) {
  size_t i = text.size();
  while (i > 0) {
    --i;
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them stops a cut from splitting a
    // character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) break;
  }
  return i;
}
}  // namespace

// The events are left out, so a copy starts without the original's listeners.
InputField::InputField(const InputField& other)
    : ComponentOf(other), text(other.text), characterLimit(other.characterLimit),
      textComponent(other.textComponent), placeholder(other.placeholder) {}

void InputField::SetText(std::string value) {
  if (characterLimit > 0) {
    while (DecodeUtf8(value).size() > static_cast<size_t>(characterLimit)) value.resize(LastCodePointStart(value));
  }
  if (value == text) {
    Refresh();
    return;
  }
  text = std::move(value);
  Refresh();
  onValueChanged.Invoke(text);
}

void InputField::Type(std::string_view typed) { SetText(text + std::string(typed)); }

void InputField::Backspace() {
  if (!text.empty()) SetText(text.substr(0, LastCodePointStart(text)));
}

void InputField::Submit() {
  Unfocus();
  // Copied after onEndEdit, whose listeners may still change the text, and held steady while
  // onSubmit runs.
  std::string submitted = text;
  onSubmit.Invoke(submitted);
}

bool InputField::IsFocused() const {
  Runtime* runtime = Runtime::Current();
  return runtime && runtime->Input().FocusedField() == this;
}

void InputField::Focus() {
  if (Runtime* runtime = Runtime::Current()) runtime->Input().SetFocusedField(this);
}

void InputField::Unfocus() {
  if (!IsFocused()) return;
  // Focus is cleared before the event, so a listener that calls Unfocus again returns at once.
  Runtime::Current()->Input().SetFocusedField(nullptr);
  onEndEdit.Invoke(text);
}

void InputField::OnDisable() { Unfocus(); }

void InputField::Refresh() {
  if (textComponent) textComponent->text = text;
  if (placeholder && placeholder->Object()) placeholder->Object()->SetActive(text.empty());
}

void InputField::RemapReferences(const ObjectMap& map) {
  textComponent = Remapped(textComponent, map);
  placeholder = Remapped(placeholder, map);
}

}  // namespace engine
