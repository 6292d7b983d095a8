/*
 * Builds run-time sprites from encoded PNG or JPEG bytes without decoding any pixels. MakeSprite
 * reads the size from the picture's header, then moves the bytes into shared, immutable storage.
 * It and SilhouetteOf draw ids from one atomic counter, so a silhouette has its own id although it
 * shares its source's bytes.
 */
#include "engine/sprite.h"

#include <atomic>
#include <cstring>

namespace engine {

namespace {
std::atomic<uint64_t> nextSpriteId{1};

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the segments that follow the two-byte start marker until a frame header gives the size.
// Fails when a segment does not begin with 0xFF or the bytes run out.
bool ReadJpegSize(const unsigned char* bytes, size_t size, Vec2& out) {
  size_t i = 2;
  while (i + 9 < size) {
    if (bytes[i] != 0xFF) return false;
    unsigned char marker = bytes[i + 1];
    size_t length = (size_t(bytes[i + 2]) << 8) | bytes[i + 3];
    bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      float height = float((bytes[i + 5] << 8) | bytes[i + 6]);
      float width = float((bytes[i + 7] << 8) | bytes[i + 8]);
      out = {width, height};
      return width > 0 && height > 0;
    }
    // The length counts its own two bytes but not the marker's two: a segment of length 16 at
    // offset 2 leads to offset 20.
    i += 2 + length;
  }
  return false;
}
}  // namespace

uint64_t NextSpriteId() { return nextSpriteId++; }

std::string SpriteName(const Sprite& sprite) {
  if (!sprite) return "";
  auto slash = sprite->key.find_last_of('/');
  return slash == std::string::npos ? sprite->key : sprite->key.substr(slash + 1);
}

bool ReadPictureSize(const unsigned char* bytes, size_t size, Vec2& out) {
  static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes cover the signature (8), the first chunk's length and type (8), the width at 16 and
  // the height at 20.
  if (size >= 24 && std::memcmp(bytes, pngSignature, 8) == 0) {
    out = {float(BigEndian32(bytes + 16)), float(BigEndian32(bytes + 20))};
    return out.x > 0 && out.y > 0;
  }
  if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) return ReadJpegSize(bytes, size, out);
  return false;
}

Sprite MakeSprite(std::string name, std::vector<unsigned char> bytes, Vec2 pivot) {
  Vec2 size;
  if (!ReadPictureSize(bytes.data(), bytes.size(), size)) return nullptr;
  auto sprite = std::make_shared<SpriteData>();
  sprite->id = NextSpriteId();
  sprite->key = std::move(name);
  sprite->pixelSize = size;
  sprite->pivot = pivot;
  sprite->bytes = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
  return sprite;
}

Sprite SilhouetteOf(const Sprite& sprite) {
  if (!sprite || sprite->silhouette) return sprite;
  auto outline = std::make_shared<SpriteData>(*sprite);
  outline->id = NextSpriteId();
  outline->key = sprite->key + "#silhouette";
  outline->silhouette = true;
  return outline;
}

}  // namespace engine
