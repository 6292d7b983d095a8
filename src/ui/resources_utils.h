// Packaged pictures by kind and sub-folder: GetImage(UI, "zorel_happy", "Items") is the picture
// "UI/Items/zorel_happy" of the content's sprite manifest (under Images/).
#pragma once

#include <optional>
#include <string>

#include "engine/sprite.h"

namespace lex {

class ResourcesUtils {
 public:
  ResourcesUtils() = delete;

  static constexpr const char* IMAGES = "Images";
  enum class ImageType { Game = 0, Levels = 1, UI = 2, Dialogs = 3, Maps = 4 };

  static std::string TypeName(ImageType type);
  // The sprite key "<Type>/<custom>/<fileName>" (without the sub-folder when none is given).
  static std::string ImageKey(ImageType imageType, const std::string& fileName,
                              const std::optional<std::string>& custom = std::nullopt);
  // The picture, or nullptr and a log line when the content has none of that name.
  static engine::Sprite GetImage(ImageType imageType, const std::string& fileName,
                                 const std::optional<std::string>& custom = std::nullopt);
};

}  // namespace lex
