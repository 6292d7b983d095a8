#pragma once
// Level records as JSON. Two forms share one field table:
// - the level source an author writes (docs/editor.md): every field of the level by its own name,
//   fields left out keep their defaults, unknown fields are errors, pictures are file names or
//   picture descriptions (an emoji, or a text card);
// - the record in the content bundle (docs/bundle-format.md): the fields the game reads, pictures
//   by the names of their entries in the bundle; unknown fields are skipped, so that older games
//   read newer bundles.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "puzzle/level.h"

namespace lex {

// A picture as a level source gives it.
struct PictureSource {
  enum class Kind { None, File, Emoji, Card };
  Kind kind = Kind::None;
  // The file name (relative to the level file), the emoji, or the card's text.
  std::string text;

  bool operator==(const PictureSource&) const = default;
};

// How a picture shows in listings: the file name, "emoji:🐱" or "card:<text>"; empty for none.
std::string PictureDisplayName(const PictureSource& picture);

struct LevelSource {
  // The level; its picture fields hold the display names of the pictures below.
  Level level;
  PictureSource levelImage;
  std::vector<PictureSource> wordsearchImages;
};

// Parses a level source; a source without "name" gets `defaultName`.
std::optional<LevelSource> ParseLevelSource(std::string_view text, const std::string& defaultName, std::string& error);
// Reads a level file; its default name is the file name without ".json".
std::optional<LevelSource> ReadLevelSource(const std::filesystem::path& file, std::string& error);

// The source text: fields in declaration order, those at their defaults left out (but for the
// kind, words and grid) and so is the working state the editor operations recompute; the grid
// one row per line. A name equal to `defaultName` is left out as well.
std::string FormatLevelSource(const LevelSource& source, const std::string& defaultName = {});
bool WriteLevelSource(const std::filesystem::path& file, const LevelSource& source, std::string& error);

// The bundle record of a level: its name and every field the game reads.
nlohmann::ordered_json LevelRecord(const Level& level);
// Reads a bundle record; false with `error` when a field has the wrong form.
bool LevelFromRecord(const nlohmann::json& record, Level& level, std::string& error);

}  // namespace lex
