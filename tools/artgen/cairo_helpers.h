#pragma once
// Small helpers over cairo shared by every picture the generator draws: owning handles, colours
// written as "#RRGGBB" or "#RRGGBBAA", rounded rectangles and PNG encoding.
#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A transparent ARGB surface, or null when cairo cannot make one (zero or huge sizes).
Surface MakeSurface(int width, int height);

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// Parses "#RRGGBB" or "#RRGGBBAA" (the "#" may be missing); nothing for anything else.
std::optional<Rgba> ParseColour(const std::string& text);

// Mixes a colour towards white (amount > 0) or black (amount < 0), keeping its alpha.
Rgba Shade(const Rgba& colour, double amount);

void SetSource(cairo_t* cr, const Rgba& colour);

// Adds a rounded rectangle to the current path.
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);

// PNG bytes of the surface; empty when encoding fails.
std::vector<unsigned char> EncodePng(cairo_surface_t* surface);

}  // namespace artgen
