// Button: a touch area that runs its tap listeners when pressed and released on it.
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace engine {

class Button : public ComponentOf<Button> {
 public:
  static constexpr uint32_t kKindBit = kind::Button;
  std::string KindName() const override { return "Button"; }
  Button() = default;
  Button(const Button& other) : ComponentOf(other), interactable(other.interactable) {}  // listeners stay behind

  Event<> onClick;
  bool interactable = true;

  uint32_t PointerEvents() const override { return kPointerClick; }
  void OnPointerClick(PointerEvent&) override;
  // Runs the tap listeners as a tap would.
  void Click();
};

}  // namespace engine
