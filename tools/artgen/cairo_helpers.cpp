/*
 * Makes cairo surfaces, reads hex colours, traces rounded rectangles and turns surfaces into PNG
 * bytes. Failure shows in the result: a null surface, an empty optional or an empty byte list.
 * Channels run from 0 to 1, so a parsed colour can pass through Shade and on to SetSource
 * unchanged.
 */
#include "tools/artgen/cairo_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace artgen {

Surface MakeSurface(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Cairo reports failure through the status of the surface it returns, not through a null
  // pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

std::optional<Rgba> ParseColour(const std::string& text) {
  std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Checked before std::stoi, which would throw on a pair such as "GG".
  if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  auto channel = [&](size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16) / 255.0; };
  Rgba colour{channel(0), channel(2), channel(4), hex.size() == 8 ? channel(6) : 1.0};
  return colour;
}

Rgba Shade(const Rgba& colour, double amount) {
  double target = amount >= 0 ? 1.0 : 0.0;
  double t = std::abs(amount);
  // An amount of -0.25 takes a channel of 0.8 to 0.8 - 0.8 * 0.25 = 0.6.
  auto mix = [&](double c) { return c + (target - c) * t; };
  return {mix(colour.r), mix(colour.g), mix(colour.b), colour.a};
}

void SetSource(cairo_t* cr, const Rgba& colour) {
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // Keeps the corners from overlapping: a 100 by 40 rectangle with radius 30 gets 20.
  double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
  // Without a new sub-path, cairo would draw a line from the current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

std::vector<unsigned char> EncodePng(cairo_surface_t* surface) {
  std::vector<unsigned char> bytes;
  auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_flush(surface);
  // Drops bytes written before the failure, so a partial PNG never leaves here.
  if (cairo_surface_write_to_png_stream(surface, append, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

}  // namespace artgen
