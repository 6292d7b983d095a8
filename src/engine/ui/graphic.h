// Graphic: the base of everything a canvas draws (images, texts); holds colour and whether it
// catches touches.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Graphic : public Component {
 public:
  static constexpr uint32_t kKindBit = kind::Graphic;
  Graphic() { AddKindBits(kind::Graphic); }

  Color color = Color::White();
  bool raycastTarget = true;  // catches touches: the input router hits it and its parents

  float Alpha() const { return color.a; }
  void SetAlpha(float alpha) { color.a = alpha; }
};

}  // namespace engine
