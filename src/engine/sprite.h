// Sprites: pictures the scene shows, by key ("UI/Items/zorel_happy") or made at run time from
// downloaded bytes. The runtime only keeps what layout needs (size, pivot, borders); the front
// end decodes and uploads the pixels and caches them by `id`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

struct SpriteData {
  uint64_t id = 0;
  std::string key;                 // resource key, or a run-time name
  std::string file;                // absolute path of the picture file, when it has one
  std::shared_ptr<const std::vector<unsigned char>> bytes;  // encoded picture held in memory
  Vec2 pixelSize{0, 0};
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  float border[4] = {0, 0, 0, 0};  // nine-slice insets in pixels: left, bottom, right, top
  // Drawn as its outline only: every pixel white at its own alpha, so a tint gives a clean
  // one-colour silhouette.
  bool silhouette = false;

  bool HasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
  Vec2 WorldSize() const { return pixelSize * (1.0f / pixelsPerUnit); }
};

using Sprite = std::shared_ptr<const SpriteData>;

// The sprite's name: the last part of its key ("zorel_happy"); empty for none.
std::string SpriteName(const Sprite& sprite);

// Reads the pixel size of PNG or JPEG bytes; false when neither.
bool ReadPictureSize(const unsigned char* bytes, size_t size, Vec2& out);

// A sprite over encoded picture bytes (a download, a bundle entry); nullptr when the bytes are
// not a picture.
Sprite MakeSprite(std::string name, std::vector<unsigned char> bytes, Vec2 pivot = {0.5f, 0.5f});

// The same picture as a silhouette (a sprite of its own); the sprite itself when it is one.
Sprite SilhouetteOf(const Sprite& sprite);

}  // namespace engine
