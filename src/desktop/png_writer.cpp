/*
 * Turns an SDL surface into PNG bytes in memory and writes byte vectors to disk. While encoding,
 * libpng passes its output piece by piece to a callback, which appends it to the vector that is
 * returned. Writing to disk is a separate step that takes whatever bytes it is given.
 */
#include "desktop/png_writer.h"

#include <png.h>

#include <filesystem>
#include <fstream>

namespace desktop {

namespace {
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
}  // namespace

std::vector<unsigned char> EncodePng(SDL_Surface* surface) {
  std::vector<unsigned char> out;
  if (!surface) return out;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back here, so this branch also cleans up after a failure in
  // the calls below. It returns a new empty vector because `out` may already hold part of a
  // picture.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    SDL_FreeSurface(rgb);
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgb->w), static_cast<png_uint_32>(rgb->h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // Rows are found by pitch, since SDL may pad a row beyond its width * 3 bytes.
  for (int y = 0; y < rgb->h; ++y) png_write_row(png, static_cast<png_bytep>(rgb->pixels) + y * rgb->pitch);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  SDL_FreeSurface(rgb);
  return out;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // The result in `ec` is not looked at: without the folder the stream fails to open, and the
  // check below reports that.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace desktop
