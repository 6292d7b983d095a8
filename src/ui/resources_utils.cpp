/*
 * Builds a sprite key from kind, sub-folder and file name and asks the running game's assets for
 * it; a miss is logged and returned as nullptr, so callers must check.
 */
#include "ui/resources_utils.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"

namespace lex {

std::string ResourcesUtils::TypeName(ImageType type) {
  switch (type) {
    case ImageType::Game: return "Game";
    case ImageType::Levels: return "Levels";
    case ImageType::UI: return "UI";
    case ImageType::Dialogs: return "Dialogs";
    case ImageType::Maps: return "Maps";
  }
  return "";
}

std::string ResourcesUtils::ImageKey(ImageType imageType, const std::string& fileName,
                                     const std::optional<std::string>& custom) {
  // Only nullopt leaves the sub-folder out: an empty string still adds its slash, as in
  // "UI//name".
  return TypeName(imageType) + "/" + (custom ? *custom + "/" : "") + fileName;
}

engine::Sprite ResourcesUtils::GetImage(ImageType imageType, const std::string& fileName,
                                        const std::optional<std::string>& custom) {
  std::string key = ImageKey(imageType, fileName, custom);
  engine::Runtime* runtime = engine::Runtime::Current();
  engine::Sprite sprite = runtime ? runtime->Assets().GetSprite(key) : nullptr;
  // IMAGES appears only in the message; the key itself has no such prefix.
  if (!sprite) engine::LogError("ui", std::string("no picture ") + IMAGES + "/" + key);
  return sprite;
}

}  // namespace lex
