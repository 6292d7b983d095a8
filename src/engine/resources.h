// Resources: the content folders the runtime reads from, the sprite catalogue (keys such as
// "UI/Items/zorel_happy" from Images/sprites.json manifests, plus sprites registered at run
// time from bundles and downloads) and plain files (language files, scenes, templates).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sprite.h"

namespace engine {

class Resources {
 public:
  // Adds a content folder; later folders are searched after earlier ones. Loads its
  // Images/sprites.json when present. False and `error` when the manifest is malformed.
  bool AddRoot(const std::string& folder, std::string* error = nullptr);
  const std::vector<std::string>& Roots() const { return roots_; }

  // The first existing file at `relative` under the roots, or empty.
  std::string Resolve(const std::string& relative) const;
  std::optional<std::string> ReadText(const std::string& relative) const;

  Sprite GetSprite(const std::string& key) const;
  bool HasSprite(const std::string& key) const { return sprites_.count(key) > 0; }
  void AddSprite(Sprite sprite);
  size_t SpriteCount() const { return sprites_.size(); }

 private:
  bool LoadSpriteManifest(const std::string& folder, std::string* error);

  std::vector<std::string> roots_;
  std::unordered_map<std::string, Sprite> sprites_;
};

}  // namespace engine
