/*
 * Builds the pango font maps and layouts that text and emoji are drawn with. Each map is made once
 * from a fixed list of files in a private fontconfig configuration; a layout request picks the
 * shared map of its kind and gets a fresh layout on it, and the review labels are drawn through
 * that same route. Nothing here takes the font lock, so a caller holds it from making a layout
 * until it has finished with it.
 */
#include "tools/artgen/font_set.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace artgen {
namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
const std::vector<const char*> kTextFonts = {
    "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    kEmojiFont,
};

// A configuration from FcConfigCreate starts empty, so only the listed files can be found. A
// missing file is reported and skipped; one loaded font is enough for a map, and none gives null.
PangoFontMap* LoadFontMap(const std::vector<const char*>& files) {
  FcConfig* config = FcConfigCreate();
  int loaded = 0;
  for (const char* file : files) {
    if (!std::filesystem::exists(file)) {
      std::fprintf(stderr, "[artgen] font missing: %s\n", file);
      continue;
    }
    if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file))) ++loaded;
  }
  if (loaded == 0) {
    FcConfigDestroy(config);
    std::fprintf(stderr, "[artgen] no fonts could be loaded (install fonts-noto-core, fonts-noto-color-emoji)\n");
    return nullptr;
  }
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map) {
    FcConfigDestroy(config);
    return nullptr;
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  return map;
}

}  // namespace

// The first call loads both maps, whichever kind it asks for. A failed load stays null for the
// rest of the run and is not tried again.
PangoFontMap* SharedFontMap(FontMapKind kind) {
  static PangoFontMap* text = LoadFontMap(kTextFonts);
  static PangoFontMap* emoji = LoadFontMap({kEmojiFont});
  return kind == FontMapKind::Text ? text : emoji;
}

std::mutex& FontLock() {
  static std::mutex lock;
  return lock;
}

std::string WithoutVariationSelectors(const std::string& utf8) {
  static const std::string kTextSelector = "\xEF\xB8\x8E", kEmojiSelector = "\xEF\xB8\x8F";
  std::string out;
  out.reserve(utf8.size());
  // Both selectors take three bytes, and their lead byte 0xEF never occurs inside another UTF-8
  // character, so a bytewise scan is enough. The heart E2 9D A4 EF B8 8F keeps its first three
  // bytes and loses the last three.
  for (size_t i = 0; i < utf8.size();) {
    if (utf8.compare(i, 3, kTextSelector) == 0 || utf8.compare(i, 3, kEmojiSelector) == 0) {
      i += 3;
    } else {
      out += utf8[i++];
    }
  }
  return out;
}

Layout MakeLayout(cairo_t* cr, bool rightToLeft, FontMapKind kind) {
  PangoFontMap* map = SharedFontMap(kind);
  if (!map) return nullptr;
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinted metrics would round glyph advances to whole pixels, and line widths would jump from one
  // size to the next.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_base_dir(context, rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  pango_cairo_update_context(cr, context);
  Layout layout(pango_layout_new(context));
  // The layout holds its own reference to the context.
  g_object_unref(context);
  // With automatic direction off, the base direction set above holds even for text that begins
  // with letters of the other direction.
  pango_layout_set_auto_dir(layout.get(), FALSE);
  return layout;
}

void DrawReviewLabel(cairo_t* cr, const std::string& text, double sizePx, double x, double y, double width,
                     bool centred) {
  Layout layout = MakeLayout(cr, false);
  if (!layout) return;
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans");
  pango_font_description_set_absolute_size(font, sizePx * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout.get(), centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  cairo_move_to(cr, x, y);
  cairo_set_source_rgb(cr, 1, 1, 1);
  pango_cairo_show_layout(cr, layout.get());
}

}  // namespace artgen
