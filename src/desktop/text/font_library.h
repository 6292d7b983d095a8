// The fonts text is drawn with, and which of them draws each character. Hebrew letters come
// from Noto Sans Hebrew, Latin letters, digits and punctuation (which the Hebrew font lacks)
// from Noto Sans, anything else either lacks from DejaVu Sans, and emoji from Noto Color
// Emoji. Font files are mapped into memory once; a face is opened per pixel size on demand.
#pragma once

#include <SDL_ttf.h>

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace desktop {

enum class Face { Latin, Hebrew, Fallback, Emoji };
inline constexpr int kFaceCount = 4;

class FontLibrary {
 public:
  // Looks for the fonts in `folders` (the system font folders when empty). Faces that are
  // missing are logged once and skipped by the fallback.
  explicit FontLibrary(std::vector<std::string> folders = {});
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  bool HasAnyFont() const;
  bool HasFace(Face face) const;
  // The face at a pixel size (nullptr when the face is missing). Colour-bitmap faces (emoji)
  // come at their own size; draw them scaled by EmojiScale.
  TTF_Font* Get(Face face, int pixelSize, bool bold);
  // The face that draws `codePoint`: the first face in this character's preference order that
  // has the glyph; Latin when none has it (it draws the missing-glyph box).
  Face FaceFor(char32_t codePoint);
  // How much to scale emoji glyphs so that they stand about as tall as letters of `pixelSize`.
  float EmojiScale(int pixelSize, bool bold);

 private:
  struct FontFile {
    const unsigned char* bytes = nullptr;  // mapped read-only; pages load as glyphs are needed
    size_t size = 0;
    bool present = false;
  };
  bool Provides(Face face, char32_t codePoint);

  std::array<FontFile, kFaceCount * 2> files_;  // regular, bold per face
  std::map<std::pair<int, int>, TTF_Font*> open_;  // by file index and pixel size
  std::unordered_map<char32_t, Face> faceByCodePoint_;
};

// Code points drawn from the emoji face when it has them (pictographs, their modifiers and the
// joiners and selectors that bind them).
bool IsEmoji(char32_t codePoint);
// Code points that take the face of their neighbours (spaces, joiners, selectors, marks).
bool TakesNeighbourFace(char32_t codePoint);

}  // namespace desktop
