/*
 * Each call starts again from the layout captured in Awake, so a window made narrow again gets its
 * full width back.
 */
#include "ui/portrait_column.h"

namespace lex {

void PortraitColumn::Fit() {
  const engine::SceneObject* parent = Object()->Parent();
  if (!parent || !parent->HasRect()) return;
  engine::RectLayout layout = made_;
  if (parent->LocalRect().width > maxWidth) {
    layout.anchorMin.x = layout.anchorMax.x = 0.5f;
    layout.pivot.x = 0.5f;
    layout.anchoredPosition.x = 0;
    layout.sizeDelta.x = maxWidth;
  }
  engine::RectLayout& now = Object()->Layout();
  // Assigns only when the result differs, so frames without a change leave the layout alone.
  if (now.anchorMin.x != layout.anchorMin.x || now.sizeDelta.x != layout.sizeDelta.x) now = layout;
}

}  // namespace lex
