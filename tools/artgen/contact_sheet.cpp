/*
 * Lays pictures out in a labelled grid and writes it as one PNG. WriteFileContactSheet loads the
 * files and hands them to WriteContactSheet, which draws a checkerboard, the picture and its label
 * for each cell. A picture with a border is first stretched as nine slices, so that a wrong border
 * shows. The grid only borrows the pictures, and both writers return false with a message in error
 * when they fail.
 */
#include "tools/artgen/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "tools/artgen/cairo_helpers.h"
#include "tools/artgen/font_set.h"

namespace artgen {
namespace {

constexpr int kColumns = 10;
constexpr int kLabel = 34;
constexpr int kGap = 10;

void DrawChecker(cairo_t* cr, double x, double y, double size) {
  const double square = 16;
  for (int row = 0; row * square < size; ++row) {
    for (int col = 0; col * square < size; ++col) {
      double shade = (row + col) % 2 ? 0.55 : 0.47;
      cairo_set_source_rgb(cr, shade, shade + 0.04, shade + 0.08);
      // The last square of a row or column is cut at the cell's edge, so the pattern does not
      // spill into the gap or the label.
      cairo_rectangle(cr, x + col * square, y + row * square, std::min(square, size - col * square),
                      std::min(square, size - row * square));
      cairo_fill(cr);
    }
  }
}

// The picture stretched to half as long again along its longer side, drawn as nine slices.
Surface StretchNineSlice(cairo_surface_t* picture, const std::array<int, 4>& border) {
  int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  // A 200 by 100 picture becomes 300 by 100. A square one counts as wide and grows sideways.
  int outW = w >= h ? w * 3 / 2 : w, outH = w >= h ? h : h * 3 / 2;
  Surface out = MakeSurface(outW, outH);
  if (!out) return nullptr;
  Context cr(cairo_create(out.get()));
  // The border is stored left, bottom, right, top, while rows run from the top down, so top feeds
  // the first row of slices and bottom the last.
  auto [left, bottom, right, top] = border;
  const double srcX[] = {0, double(left), double(w - right), double(w)};
  const double srcY[] = {0, double(top), double(h - bottom), double(h)};
  const double dstX[] = {0, double(left), double(outW - right), double(outW)};
  const double dstY[] = {0, double(top), double(outH - bottom), double(outH)};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      double sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
      double dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
      // A border of 0 gives a slice without width or height, which must be skipped before it is
      // divided by below.
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      cairo_save(cr.get());
      cairo_rectangle(cr.get(), dstX[col], dstY[row], dw, dh);
      cairo_clip(cr.get());
      cairo_translate(cr.get(), dstX[col], dstY[row]);
      // Corners have the same size in source and target, so their scale is 1 and only the edges
      // and the middle stretch.
      cairo_scale(cr.get(), dw / sw, dh / sh);
      // The negative offset brings the slice's own corner to the origin, and the clip hides the
      // rest of the picture.
      cairo_set_source_surface(cr.get(), picture, -srcX[col], -srcY[row]);
      // Samples beyond the picture repeat its edge, where they would otherwise blend with
      // transparency and soften the border.
      cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
      cairo_paint(cr.get());
      cairo_restore(cr.get());
    }
  }
  return out;
}

void DrawFitted(cairo_t* cr, cairo_surface_t* picture, double x, double y, int cell) {
  double w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  // Never enlarges, and leaves 4 pixels on each side. In a cell of 160, a 304 by 152 picture gets
  // min(1, 0.5, 1) = 0.5.
  double fit = std::min({1.0, (cell - 8) / w, (cell - 8) / h});
  cairo_save(cr);
  cairo_translate(cr, x + (cell - w * fit) / 2, y + (cell - h * fit) / 2);
  cairo_scale(cr, fit, fit);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

bool WriteContactSheet(const std::vector<LabelledPicture>& pictures, const std::filesystem::path& file,
                       std::string& error, int cell) {
  // Rounds up: 21 pictures give (21 + 9) / 10 = 3 rows. With no pictures, the height below still
  // counts one row.
  int rows = static_cast<int>((pictures.size() + kColumns - 1) / kColumns);
  int width = kGap + kColumns * (cell + kGap);
  int height = kGap + std::max(rows, 1) * (cell + kLabel + kGap);
  Surface sheet = MakeSurface(width, height);
  if (!sheet) {
    error = "contact sheet too large";
    return false;
  }
  Context cr(cairo_create(sheet.get()));
  cairo_set_source_rgb(cr.get(), 0.094, 0.196, 0.255);  // the night-sea blue
  cairo_paint(cr.get());
  // Taken once for all the labels and held until the function returns.
  std::lock_guard lock(FontLock());
  for (size_t i = 0; i < pictures.size(); ++i) {
    const LabelledPicture& entry = pictures[i];
    double x = kGap + static_cast<double>(i % kColumns) * (cell + kGap);
    double y = kGap + static_cast<double>(i / kColumns) * (cell + kLabel + kGap);
    DrawChecker(cr.get(), x, y, cell);
    // Stays null when there is no border or the stretched surface cannot be made; the plain
    // picture is drawn then.
    Surface stretched = entry.border ? StretchNineSlice(entry.picture, *entry.border) : nullptr;
    DrawFitted(cr.get(), stretched ? stretched.get() : entry.picture, x, y, cell);
    DrawReviewLabel(cr.get(), entry.border ? entry.label + " (stretched)" : entry.label, 11, x, y + cell + 2, cell, true);
  }
  std::filesystem::create_directories(file.parent_path());
  if (cairo_surface_write_to_png(sheet.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace artgen

namespace artgen {

bool WriteFileContactSheet(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out,
                           std::string& error, int cell) {
  // Owns the surfaces that the entries in pictures only point to, so it has to live until the
  // sheet is written.
  std::vector<Surface> loaded;
  std::vector<LabelledPicture> pictures;
  for (const std::filesystem::path& file : files) {
    Surface picture(cairo_image_surface_create_from_png(file.c_str()));
    // The first unreadable file ends the call, and no sheet is written.
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
      error = "cannot read " + file.string() + " as a PNG picture";
      return false;
    }
    pictures.push_back({file.stem().string(), picture.get(), std::nullopt});
    // Moving the handle leaves the surface where it is, so the pointer stored just before stays
    // valid even when the vector grows.
    loaded.push_back(std::move(picture));
  }
  return WriteContactSheet(pictures, out, error, cell);
}

}  // namespace artgen
