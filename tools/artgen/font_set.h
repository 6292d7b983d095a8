#pragma once
// The fonts of every generated picture, loaded into a private font map so that pictures come out
// the same whatever else a machine has installed: Noto Sans Hebrew first, Noto Sans and DejaVu
// Sans for the Latin letters, digits and punctuation the Hebrew font lacks, Noto Color Emoji for
// emoji. Pango picks the fallback per glyph and does the bidi and shaping.
#include <pango/pangocairo.h>

#include <memory>
#include <mutex>
#include <string>

namespace artgen {

inline constexpr const char* kTextFamilies = "Noto Sans Hebrew, Noto Sans, Noto Color Emoji, DejaVu Sans";
inline constexpr const char* kEmojiFamily = "Noto Color Emoji";

struct GObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};
using Layout = std::unique_ptr<PangoLayout, GObjectDeleter>;

// The shared font map, or null when none of the fonts could be loaded. Pango's font maps are not
// safe to use from two threads at once: hold FontLock() while laying out or drawing text.
PangoFontMap* SharedFontMap();
std::mutex& FontLock();

// The text without emoji variation selectors (U+FE0E, U+FE0F). The colour font draws emoji
// presentation by itself but has no glyph for the selectors, and a cluster with one would fall
// back to a plain font that has them.
std::string WithoutVariationSelectors(const std::string& utf8);

// A layout drawing on `cr` with the shared fonts, unhinted so that sizes scale smoothly; null
// when the fonts are missing. `rightToLeft` sets the paragraph direction.
Layout MakeLayout(cairo_t* cr, bool rightToLeft);

}  // namespace artgen
