/*
 * Fills placeholders in SVG text and draws SVG text onto a cairo context through librsvg. The two
 * functions share no state, and both report failure through `error`.
 */
#include "tools/artgen/svg_source.h"

#include <librsvg/rsvg.h>

namespace artgen {

std::optional<std::string> ExpandTemplate(const std::string& text, const TemplateVars& vars, std::string& error) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (true) {
    size_t open = text.find("{{", at);
    if (open == std::string::npos) break;
    size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) {
      error = "unclosed {{ placeholder";
      return std::nullopt;
    }
    out.append(text, at, open - at);
    std::string name = text.substr(open + 2, close - open - 2);
    std::optional<std::string> fallback;
    // "{{fill|red}}" gives the value of `fill` if there is one and "red" otherwise; "{{fill|}}"
    // falls back to nothing without an error.
    if (size_t bar = name.find('|'); bar != std::string::npos) {
      fallback = name.substr(bar + 1);
      name.resize(bar);
    }
    if (auto found = vars.find(name); found != vars.end()) {
      out += found->second;
    } else if (fallback) {
      out += *fallback;
    } else {
      error = "no value for placeholder {{" + name + "}}";
      return std::nullopt;
    }
    // Scanning goes on after the placeholder in the source text, so braces inside an inserted
    // value are not expanded again.
    at = close + 2;
  }
  out.append(text, at, std::string::npos);
  return out;
}

bool DrawSvg(cairo_t* cr, const std::string& svgText, double x, double y, double width, double height,
             std::string& error) {
  GError* failure = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &failure);
  if (!handle) {
    error = failure ? failure->message : "unreadable SVG";
    if (failure) g_error_free(failure);
    return false;
  }
  RsvgRectangle viewport{x, y, width, height};
  bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &failure);
  if (!drawn) {
    error = failure ? failure->message : "SVG could not be drawn";
    if (failure) g_error_free(failure);
  }
  // The handle is released whether or not drawing worked; the message was copied before its GError
  // was freed.
  g_object_unref(handle);
  return drawn;
}

}  // namespace artgen
