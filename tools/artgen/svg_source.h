#pragma once
// Hand-written SVG sources. A source may hold placeholders {{name}} or {{name|default}} that
// are filled from the palette and from the recipe of the picture, so one button drawing serves
// for blue, yellow, green and red.
#include <cairo.h>

#include <map>
#include <optional>
#include <string>

namespace artgen {

using TemplateVars = std::map<std::string, std::string>;

// The text with every placeholder replaced; nothing, with an error naming the placeholder, when
// one has neither a value nor a default.
std::optional<std::string> ExpandTemplate(const std::string& text, const TemplateVars& vars, std::string& error);

// Draws the SVG with its view box fitted into the rectangle; false with librsvg's message when
// the SVG cannot be read or drawn.
bool DrawSvg(cairo_t* cr, const std::string& svgText, double x, double y, double width, double height,
             std::string& error);

}  // namespace artgen
