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

// Ten square cells of `cell` pixels to a row, each picture fitted into its cell.
bool WriteContactSheet(const std::vector<LabelledPicture>& pictures, const std::filesystem::path& file,
                       std::string& error, int cell = 200);

// A sheet of PNG files (screenshots, say), each labelled with its file name.
bool WriteFileContactSheet(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out,
                           std::string& error, int cell = 200);

}  // namespace artgen
