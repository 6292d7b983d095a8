// ScrollList: a list that scrolls up and down inside its viewport, the object it sits on (which
// masks its children and catches touches): drag anywhere in it, or turn the mouse wheel over
// it. The content, a child anchored at the top whose height follows its rows, never comes down
// past the top of the viewport nor rises past its own end.
#pragma once

#include <string>

#include "ui/game_behaviour.h"

namespace lex {

class ScrollList : public engine::ComponentOf<ScrollList, GameBehaviour> {
 public:
  std::string KindName() const override { return "ScrollList"; }
  void RemapReferences(const engine::ObjectMap& map) override;

  // --- scene values
  engine::Ref<engine::SceneObject> content;
  float wheelStep = 150;  // canvas units per notch of the wheel

  uint32_t PointerEvents() const override { return engine::kPointerDrag | engine::kPointerScroll; }
  void OnDrag(engine::PointerEvent& event) override;
  void OnScroll(engine::PointerEvent& event) override;
  // The list shrank or grew: the content stays within its bounds.
  void LateUpdate() override { ScrollTo(Offset()); }

  // How far the content is scrolled from its top, in canvas units; ScrollTo keeps it in bounds.
  float Offset() const;
  float MaxOffset() const;
  void ScrollTo(float offset);
};

}  // namespace lex
