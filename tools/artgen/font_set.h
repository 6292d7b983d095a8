#pragma once
// The fonts of every generated picture, loaded into private font maps so that pictures come out
// the same whatever else a machine has installed. Text uses Noto Sans Hebrew first, Noto Sans and
// DejaVu Sans for the Latin letters, digits and punctuation the Hebrew font lacks, and Noto Color
// Emoji for emoji; pango picks the fallback per glyph and does the bidi and shaping. Emoji
// pictures use a map that holds the colour font alone, so that no sequence (keycaps, ZWJ
// sequences, variation selectors) can fall back to a plain font.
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

enum class FontMapKind { Text, Emoji };

// The shared font map of that kind, or null when none of its fonts could be loaded. Pango's font
// maps are not safe to use from two threads at once: hold FontLock() while using one.
PangoFontMap* SharedFontMap(FontMapKind kind);
std::mutex& FontLock();

// The text without emoji variation selectors (U+FE0E, U+FE0F). The colour font draws emoji
// presentation by itself but has no glyph for the selectors, and in the text map a cluster with
// one would fall back to a plain font that has them.
std::string WithoutVariationSelectors(const std::string& utf8);

// A layout drawing on `cr` with a shared font map, unhinted so that sizes scale smoothly; null
// when the fonts are missing. `rightToLeft` sets the paragraph direction.
Layout MakeLayout(cairo_t* cr, bool rightToLeft, FontMapKind kind = FontMapKind::Text);

// Draws plain white text of the review sheets at (x, y), wrapped to `width`; callers hold
// FontLock().
void DrawReviewLabel(cairo_t* cr, const std::string& text, double sizePx, double x, double y, double width,
                     bool centred);

}  // namespace artgen
