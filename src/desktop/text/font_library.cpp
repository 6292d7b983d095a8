/*
 * Maps the font files at construction and opens SDL_ttf faces over those bytes as sizes are asked
 * for. Choosing a face for a character tries candidates in order by opening each and looking for
 * the glyph, and the answer is remembered. The mappings must outlive the opened fonts, which read
 * from them, and the library must be destroyed while SDL_ttf is still running.
 */
#include "desktop/text/font_library.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "engine/log.h"

namespace desktop {

namespace {

constexpr const char* kTag = "Fonts";

struct FaceFiles {
  const char* regular;
  const char* bold;
};
// Indexed by Face.
constexpr FaceFiles kFiles[kFaceCount] = {
    {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
    {"NotoSansHebrew-Regular.ttf", "NotoSansHebrew-Bold.ttf"},
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"NotoColorEmoji.ttf", "NotoColorEmoji.ttf"},
};

const std::vector<std::string> kSystemFolders = {
    "/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/noto",
    "/usr/share/fonts/dejavu", "/usr/share/fonts/google-noto", "/usr/share/fonts/google-noto-emoji",
};

// How tall an emoji stands relative to the letters' pixel size.
constexpr float kEmojiHeightPerEm = 1.17f;

// Leaves both outputs untouched on failure. An empty file is refused, since a mapping cannot have
// zero length. The mapping stays valid after the descriptor is closed.
bool MapFile(const std::string& path, const unsigned char*& bytes, size_t& size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  void* mapped = MAP_FAILED;
  if (::fstat(fd, &info) == 0 && info.st_size > 0)
    mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return false;
  bytes = static_cast<const unsigned char*>(mapped);
  size = static_cast<size_t>(info.st_size);
  return true;
}

// The Hebrew block and the Hebrew presentation forms.
bool IsHebrew(char32_t c) { return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F); }

}  // namespace

bool IsEmoji(char32_t c) {
  if (c >= 0x1F000 && c <= 0x1FAFF) return true;
  // Characters below the emoji planes whose default look is the emoji one.
  static constexpr std::pair<char32_t, char32_t> kBmpEmoji[] = {
      {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
      {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
      {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
      {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
      {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
      {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
      {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
  };
  return std::any_of(std::begin(kBmpEmoji), std::end(kBmpEmoji),
                     [c](auto range) { return c >= range.first && c <= range.second; });
}

// Hebrew points and accents combine with a letter, so they must be shaped in its font. The four
// excluded code points in that range are punctuation standing on its own, and choose a face like
// other characters.
bool TakesNeighbourFace(char32_t c) {
  return c == U' ' || c == 0x00A0 || c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7 && c != 0x05BE && c != 0x05C0 && c != 0x05C3 && c != 0x05C6);
}

FontLibrary::FontLibrary(std::vector<std::string> folders) {
  if (folders.empty()) folders = kSystemFolders;
  for (int face = 0; face < kFaceCount; ++face) {
    for (int bold = 0; bold < 2; ++bold) {
      const char* name = bold ? kFiles[face].bold : kFiles[face].regular;
      // Two slots per face, regular then bold: Hebrew is face 1, so it has slots 2 and 3. Get and
      // the destructor rely on this layout.
      FontFile& file = files_[face * 2 + bold];
      if (bold && std::string(name) == kFiles[face].regular) {
        file = files_[face * 2];  // one file for both weights; mapped once
        continue;
      }
      // Folder order is a preference: the first folder where the file can be mapped wins.
      for (const std::string& folder : folders) {
        if (MapFile(folder + "/" + name, file.bytes, file.size)) {
          file.present = true;
          break;
        }
      }
      if (!file.present) engine::LogWarning(kTag, std::string("font file not found: ") + name);
    }
  }
}

FontLibrary::~FontLibrary() {
  // Fonts are closed before their bytes are unmapped, because they read glyphs from that memory
  // until then.
  for (auto& [key, font] : open_) TTF_CloseFont(font);
  for (int face = 0; face < kFaceCount; ++face) {
    const FontFile& regular = files_[face * 2];
    const FontFile& bold = files_[face * 2 + 1];
    if (regular.bytes) ::munmap(const_cast<unsigned char*>(regular.bytes), regular.size);
    // A face with one file for both weights has the same pointer in both slots and must be
    // unmapped once.
    if (bold.bytes && bold.bytes != regular.bytes) ::munmap(const_cast<unsigned char*>(bold.bytes), bold.size);
  }
}

bool FontLibrary::HasAnyFont() const {
  return std::any_of(files_.begin(), files_.end(), [](const FontFile& f) { return f.present; });
}

bool FontLibrary::HasFace(Face face) const {
  return files_[static_cast<int>(face) * 2].present || files_[static_cast<int>(face) * 2 + 1].present;
}

TTF_Font* FontLibrary::Get(Face face, int pixelSize, bool bold) {
  int index = static_cast<int>(face) * 2 + (bold ? 1 : 0);
  // The slots of a face differ only in the lowest bit, so flipping it turns 2 into 3 and back.
  if (!files_[index].present) index ^= 1;  // the other weight rather than nothing
  if (!files_[index].present) return nullptr;
  // All emoji requests share one cache key per weight, whatever size was asked for.
  if (face == Face::Emoji) pixelSize = 0;  // one bitmap size, scaled when drawn
  pixelSize = std::clamp(pixelSize, 0, 2000);
  auto key = std::make_pair(index, pixelSize);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  const FontFile& file = files_[index];
  // The stream refers to the mapped bytes without copying them. The 1 passed below makes SDL_ttf
  // close the stream with the font, but the mapping remains the library's to release.
  SDL_RWops* rw = SDL_RWFromConstMem(file.bytes, static_cast<int>(file.size));
  TTF_Font* font = TTF_OpenFontRW(rw, 1, std::max(pixelSize, 1));
  if (!font) {
    engine::LogError(kTag, std::string("cannot open a font: ") + TTF_GetError());
    // Later calls skip this file instead of failing and logging again. Its bytes are kept, so the
    // destructor still unmaps them.
    files_[index].present = false;
    return nullptr;
  }
  // The library owns the font; callers must not close it, as later calls return the same pointer.
  open_[key] = font;
  return font;
}

bool FontLibrary::Provides(Face face, char32_t codePoint) {
  // Whether a glyph exists does not depend on size, so one fixed size serves every lookup and
  // opens each face only once for this.
  TTF_Font* font = Get(face, 32, false);
  return font && TTF_GlyphIsProvided32(font, codePoint) != 0;
}

Face FontLibrary::FaceFor(char32_t c) {
  // An answer is kept for the library's lifetime, so each code point searches the faces only once.
  if (auto it = faceByCodePoint_.find(c); it != faceByCodePoint_.end()) return it->second;
  static constexpr Face kEmojiOrder[] = {Face::Emoji, Face::Latin, Face::Fallback};
  static constexpr Face kHebrewOrder[] = {Face::Hebrew, Face::Fallback, Face::Latin};
  static constexpr Face kOtherOrder[] = {Face::Latin, Face::Hebrew, Face::Fallback, Face::Emoji};
  // Emoji comes last here, so a digit that the emoji font may also contain is drawn from a text
  // face when one has it.
  const Face* begin = kOtherOrder;
  const Face* end = std::end(kOtherOrder);
  if (IsEmoji(c)) {
    begin = kEmojiOrder;
    end = std::end(kEmojiOrder);
  } else if (IsHebrew(c)) {
    begin = kHebrewOrder;
    end = std::end(kHebrewOrder);
  }
  Face chosen = Face::Latin;
  for (const Face* face = begin; face != end; ++face) {
    if (Provides(*face, c)) {
      chosen = *face;
      break;
    }
  }
  faceByCodePoint_[c] = chosen;
  return chosen;
}

float FontLibrary::EmojiScale(int pixelSize, bool bold) {
  TTF_Font* font = Get(Face::Emoji, pixelSize, bold);
  int height = font ? TTF_FontHeight(font) : 0;
  // For 40-pixel text and a font 117 pixels high the scale is 1.17 * 40 / 117 = 0.4. Without an
  // emoji font or a usable height it is 1, which also avoids dividing by zero.
  return height > 0 ? kEmojiHeightPerEm * static_cast<float>(pixelSize) / static_cast<float>(height) : 1;
}

}  // namespace desktop
