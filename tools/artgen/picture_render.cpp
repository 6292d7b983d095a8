/*
 * Draws emoji pictures and text cards with cairo and pango and returns them as PNG bytes. An emoji
 * is drawn onto a surface cut to its ink and then scaled onto the square; a card gets its
 * background first, then the largest text size that fits, then a shadow with the text over it.
 * Failure comes back as a null surface or an empty vector. Both drawing functions take the font
 * lock themselves, and that mutex is not recursive, so a caller must not already hold it.
 */
#include "tools/artgen/picture_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/artgen/cairo_helpers.h"
#include "tools/artgen/font_set.h"
#include "tools/artgen/picture_surfaces.h"

namespace artgen {
namespace {

constexpr int kMaxPicturePx = 4096;

// An absolute size counts in pixels, not points, so no screen resolution enters into it. The
// layout copies the description, which can then be freed.
void SetPixelFont(PangoLayout* layout, const char* families, bool bold, double sizePx) {
  PangoFontDescription* font = pango_font_description_from_string(families);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font, sizePx * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
}

// Expects 32-bit pixels with alpha in the top byte, as in cairo's ARGB32. The flush finishes
// pending drawing before the memory is read, and rows are stepped by stride because they may be
// padded.
bool HasInk(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int width = cairo_image_surface_get_width(surface);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    if (std::any_of(row, row + width, [](uint32_t px) { return (px >> 24) != 0; })) return true;
  }
  return false;
}

// True when every line of the wrapped layout starts at a line-break opportunity, that is when
// no word had to be split across lines.
bool BreaksOnlyBetweenWords(PangoLayout* layout) {
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
  const char* text = pango_layout_get_text(layout);
  // The first line cannot start inside a word, so the check begins at the second. Pango gives the
  // line start in bytes but the attributes per character: after four Hebrew letters and a space,
  // byte 9 is character 5.
  for (int i = 1; i < pango_layout_get_line_count(layout); ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    long offset = g_utf8_pointer_to_offset(text, text + line->start_index);
    if (offset < attrCount && !attrs[offset].is_line_break) return false;
  }
  return true;
}

void DrawCardBackground(cairo_t* cr, const CardStyle& style, const Rgba& background) {
  double w = style.width, h = style.height;
  // The shorter side sets the corner: a 400 by 200 card gets 200 * 0.075 = 15 pixels, and small
  // cards never go below 8.
  double radius = std::max(8.0, std::round(std::min(w, h) * 0.075));
  RoundedRectPath(cr, 0, 0, w, h, radius);
  SetSource(cr, background);
  // Keeps the rounded path, so that the light below fills exactly the same shape.
  cairo_fill_preserve(cr);
  // A faint light from above and a lighter rim give the flat card some depth.
  cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.10);
  cairo_pattern_add_color_stop_rgba(light, 0.55, 1, 1, 1, 0.0);
  cairo_set_source(cr, light);
  cairo_fill(cr);
  cairo_pattern_destroy(light);
  // A stroke lies half on each side of its path, so the path is drawn in by half the rim to keep
  // its outer edge on the card's edge. With a shorter side of 500 the rim is 3 and the inset 1.5.
  double rim = std::max(2.0, std::min(w, h) * 0.006);
  RoundedRectPath(cr, rim / 2, rim / 2, w - rim, h - rim, radius - rim / 2);
  Rgba rimColour = Shade(background, 0.18);
  rimColour.a = 0.8;
  SetSource(cr, rimColour);
  cairo_set_line_width(cr, rim);
  cairo_stroke(cr);
}

// Lays the text out at the largest size that fits the box without splitting a word; false when
// even the smallest size does not fit.
bool FitText(PangoLayout* layout, double boxWidth, double boxHeight, double startPx) {
  pango_layout_set_width(layout, static_cast<int>(boxWidth * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  // Sizes shrink by 6 percent a step, 100, 94, 88.36 and so on, and the first that fits stays set
  // on the layout for the caller to draw. The width needs its own test because word wrapping lets
  // a single overlong word stick out of the box.
  for (double sizePx = startPx; sizePx >= 8; sizePx *= 0.94) {
    SetPixelFont(layout, kTextFamilies, true, sizePx);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    bool fits = logical.width <= boxWidth && logical.height <= boxHeight;
    if (fits && BreaksOnlyBetweenWords(layout)) return true;
  }
  return false;
}

}  // namespace

Surface DrawEmoji(const std::string& emojiUtf8, int sizePx) {
  if (emojiUtf8.empty() || sizePx <= 0 || sizePx > kMaxPicturePx) return nullptr;
  if (!g_utf8_validate(emojiUtf8.data(), static_cast<gssize>(emojiUtf8.size()), nullptr)) return nullptr;
  std::lock_guard lock(FontLock());
  // The colour font holds bitmaps of one size: draw the glyph at that size, unscaled, then scale
  // the bitmap onto the square with a smoothing filter.
  Surface probe = MakeSurface(1, 1);
  // This tiny surface only gives the layout a context to be measured with; the real size is known
  // after the ink is measured.
  Context probeCr(cairo_create(probe.get()));
  Layout layout = MakeLayout(probeCr.get(), false, FontMapKind::Emoji);
  if (!layout) return nullptr;
  SetPixelFont(layout.get(), kEmojiFamily, false, 109);
  pango_layout_set_text(layout.get(), emojiUtf8.c_str(), -1);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  // Pango draws a box for a character the font lacks, and that box has ink of its own, so the size
  // test alone would not catch it.
  if (pango_layout_get_unknown_glyphs_count(layout.get()) > 0 ||
      ink.width <= 0 || ink.height <= 0) {
    std::fprintf(stderr, "[artgen] no emoji glyph for \"%s\"\n", emojiUtf8.c_str());
    return nullptr;
  }
  Surface glyph = MakeSurface(ink.width, ink.height);
  if (!glyph) return nullptr;
  Context glyphCr(cairo_create(glyph.get()));
  // Moves the ink's corner to the surface's origin: ink starting at 5, 12 would otherwise be
  // shifted by that much and cut off.
  cairo_move_to(glyphCr.get(), -ink.x, -ink.y);
  // The layout was made for the probe's context and has to be brought into line with this one
  // before it is drawn.
  pango_cairo_update_layout(glyphCr.get(), layout.get());
  pango_cairo_show_layout(glyphCr.get(), layout.get());
  if (cairo_status(glyphCr.get()) != CAIRO_STATUS_SUCCESS || !HasInk(glyph.get())) return nullptr;

  Surface surface = MakeSurface(sizePx, sizePx);
  if (!surface) return nullptr;
  Context cr(cairo_create(surface.get()));
  // The longer side fills 94 percent of the square. Ink of 100 by 50 at size 200 gets the factor
  // 1.88, becomes 188 by 94 and is placed at 6, 53. The shift comes before the scaling, so it
  // counts in target pixels.
  double fit = sizePx * 0.94 / std::max(ink.width, ink.height);
  cairo_translate(cr.get(), (sizePx - ink.width * fit) / 2, (sizePx - ink.height * fit) / 2);
  cairo_scale(cr.get(), fit, fit);
  cairo_set_source_surface(cr.get(), glyph.get(), 0, 0);
  // The filter belongs to the source pattern, so it can only be set once the glyph has become the
  // source.
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
  cairo_paint(cr.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

std::vector<unsigned char> RenderEmojiPicture(const std::string& emojiUtf8, int sizePx) {
  Surface surface = DrawEmoji(emojiUtf8, sizePx);
  return surface ? EncodePng(surface.get()) : std::vector<unsigned char>{};
}

std::vector<unsigned char> RenderTextCard(const std::string& textUtf8, const CardStyle& style) {
  if (style.width <= 0 || style.height <= 0 || style.width > kMaxPicturePx || style.height > kMaxPicturePx)
    return {};
  auto background = ParseColour(style.background);
  auto textColour = ParseColour(style.textColor);
  if (!background || !textColour) {
    std::fprintf(stderr, "[artgen] bad card colour \"%s\" / \"%s\"\n", style.background.c_str(),
                 style.textColor.c_str());
    return {};
  }
  if (!g_utf8_validate(textUtf8.data(), static_cast<gssize>(textUtf8.size()), nullptr)) return {};
  // Declared before the layout, so the lock is released after the layout has been freed.
  std::lock_guard lock(FontLock());
  Surface surface = MakeSurface(style.width, style.height);
  if (!surface) return {};
  Context cr(cairo_create(surface.get()));
  DrawCardBackground(cr.get(), style, *background);

  Layout layout = MakeLayout(cr.get(), style.rightToLeft);
  if (!layout) return {};
  pango_layout_set_text(layout.get(), WithoutVariationSelectors(textUtf8).c_str(), -1);
  // A 400 by 500 card leaves a text box of 336 by 400, and the search starts at the smaller of 100
  // and 56 pixels. Cards under 40 pixels high or 58 wide start below the smallest size of 8 and
  // always fail.
  double marginX = style.width * 0.08, marginY = style.height * 0.1;
  double boxWidth = style.width - 2 * marginX, boxHeight = style.height - 2 * marginY;
  if (!FitText(layout.get(), boxWidth, boxHeight, std::min(style.height * 0.2, style.width * 0.14))) {
    std::fprintf(stderr, "[artgen] text does not fit a %dx%d card\n", style.width, style.height);
    return {};
  }
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  // Only the height is centred here; the layout centres its lines across the box width that
  // FitText set.
  double y = (style.height - logical.height) / 2.0 - logical.y;
  // The text is drawn once into a group, which then serves both as the mask of a soft drop
  // shadow and as the text itself (colour emoji keep their colours in both passes).
  cairo_push_group(cr.get());
  cairo_move_to(cr.get(), marginX, y);
  SetSource(cr.get(), *textColour);
  pango_cairo_show_layout(cr.get(), layout.get());
  cairo_pattern_t* text = cairo_pop_group(cr.get());
  double shadow = std::max(1.0, style.height * 0.006);
  // The mask uses only the group's alpha, so the shadow is black whatever the text's colours.
  // Without the save and restore, the text would move down along with its shadow.
  cairo_save(cr.get());
  cairo_translate(cr.get(), 0, shadow);
  cairo_set_source_rgba(cr.get(), 0, 0, 0, 0.22);
  cairo_mask(cr.get(), text);
  cairo_restore(cr.get());
  cairo_set_source(cr.get(), text);
  cairo_paint(cr.get());
  cairo_pattern_destroy(text);
  // A cairo context keeps its first error and ignores later drawing, so one check at the end
  // covers all the steps above.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return {};
  return EncodePng(surface.get());
}

}  // namespace artgen
