/*
 * Reads colours from text and paints them on one object. Both SetColor overloads end in Apply,
 * which colours a single component: an Image first, else a SpriteRenderer, else a text that is not
 * of the World kind. An object with none of these is left as it is.
 */
#include "ui/color_utils.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/sprite_renderer.h"

namespace lex {

namespace {

engine::Text* UiText(engine::SceneObject* object) {
  for (auto& component : object->Components())
    if (auto* text = dynamic_cast<engine::Text*>(component.get()); text && text->kind != engine::Text::Kind::World)
      return text;
  return nullptr;
}

template <class Colourable>
void Colour(Colourable* target, engine::Color color, bool animate) {
  if (animate) engine::Tweens::ColorTo(target, color, 1.0f);
  else target->color = color;
}

void Apply(engine::SceneObject* object, engine::Color color, bool animate) {
  if (!object) return;
  if (auto* image = object->GetComponent<engine::Image>()) Colour<engine::Graphic>(image, color, animate);
  else if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) Colour(sprite, color, animate);
  else if (auto* text = UiText(object)) Colour<engine::Graphic>(text, color, animate);
}

}  // namespace

engine::Color ColorUtils::GetColor(const std::string& colorString) {
  // "FF8800" becomes "#FF8800", and an empty text becomes "#", so front() below has a character to
  // read. A '#' further in, as in "FF#88", adds nothing and ends in the fallback.
  std::string html = colorString.find('#') == std::string::npos ? "#" + colorString : colorString;
  engine::Color color;
  if (html.front() == '#' && engine::ParseHtmlColor(html, color)) return color;
  engine::LogWarning("color", "\"" + colorString + "\" is not a colour; using " + engine::ToHtmlColor(FALLBACK_COLOR));
  return FALLBACK_COLOR;
}

void ColorUtils::SetColor(engine::SceneObject* object, engine::Color color, float alpha) {
  Apply(object, color.WithAlpha(alpha), false);
}

void ColorUtils::SetColor(engine::SceneObject* object, const std::string& colorString, bool animate) {
  // Tested before GetColor, so a missing object causes no warning about its colour text.
  if (!object) return;
  Apply(object, GetColor(colorString), animate);
}

}  // namespace lex
