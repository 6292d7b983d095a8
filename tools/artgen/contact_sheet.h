#pragma once
// A review picture of a whole picture set: every picture fitted into a labelled cell on a
// checkerboard, so white and dark pictures alike can be judged at a glance. Nine-slice pictures
// are shown stretched by their border, which shows at once whether the border is right.
#include <cairo.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

struct LabelledPicture {
  std::string label;
  cairo_surface_t* picture = nullptr;
  std::optional<std::array<int, 4>> border;  // left, bottom, right, top
};

bool WriteContactSheet(const std::vector<LabelledPicture>& pictures, const std::filesystem::path& file,
                       std::string& error);

}  // namespace artgen
