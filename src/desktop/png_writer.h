// PNG encoding of drawn frames (screenshots, screen capture, the share sheet's picture).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace desktop {

// The surface as an opaque PNG (RGB); empty when it cannot be encoded.
std::vector<unsigned char> EncodePng(SDL_Surface* surface);
// Writes the bytes to `path` (creating its folder); false and `error` when it cannot.
bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

}  // namespace desktop
