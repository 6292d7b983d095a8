/*
 * Finds content by searching a list of root folders and keeps sprites in one map by key. Adding a
 * root also reads its sprite manifest into that map, where run-time sprites land too. The two
 * lookups favour opposite ends: for plain files the earliest root wins, while for sprites the
 * latest entry under a key replaces the one before. Sprite entries hold the picture's path and
 * measurements; the picture itself is not opened here.
 */
#include "engine/resources.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

uint64_t NextSpriteId();

namespace {
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

// A missing array, a short one or a non-number element all yield the fallback, so optional
// manifest fields need no checks of their own.
float Number(const nlohmann::json& value, size_t index, float fallback) {
  return value.is_array() && index < value.size() && value[index].is_number() ? value[index].get<float>() : fallback;
}
}  // namespace

bool Resources::AddRoot(const std::string& folder, std::string* error) {
  // The folder is added before its manifest is read, so it stays a root even when this returns
  // false.
  roots_.push_back(folder);
  return LoadSpriteManifest(folder, error);
}

bool Resources::LoadSpriteManifest(const std::string& folder, std::string* error) {
  std::string manifestPath = folder + "/Images/sprites.json";
  std::string text;
  if (!ReadFile(manifestPath, text)) return true;  // a folder without pictures
  // With exceptions turned off, broken JSON comes back as a discarded value, tested next.
  auto manifest = nlohmann::json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.contains("sprites") || !manifest["sprites"].is_object()) {
    if (error) *error = manifestPath + ": not a sprite manifest";
    return false;
  }
  for (auto& [key, entry] : manifest["sprites"].items()) {
    if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string()) {
      if (error) *error = manifestPath + ": sprite \"" + key + "\" has no file";
      // Sprites read before the bad entry stay in the catalogue.
      return false;
    }
    auto sprite = std::make_shared<SpriteData>();
    sprite->id = NextSpriteId();
    sprite->key = key;
    sprite->file = folder + "/Images/" + entry["file"].get<std::string>();
    sprite->pixelSize = {Number(entry.value("size", nlohmann::json()), 0, 0), Number(entry.value("size", nlohmann::json()), 1, 0)};
    auto pivot = entry.value("pivot", nlohmann::json());
    sprite->pivot = {Number(pivot, 0, 0.5f), Number(pivot, 1, 0.5f)};
    sprite->pixelsPerUnit = entry.value("pixelsPerUnit", 100.0f);
    auto border = entry.value("border", nlohmann::json());
    for (size_t i = 0; i < 4; ++i) sprite->border[i] = Number(border, i, 0);
    sprites_[key] = sprite;
  }
  return true;
}

std::string Resources::Resolve(const std::string& relative) const {
  for (const auto& root : roots_) {
    std::string candidate = root + "/" + relative;
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return "";
}

std::optional<std::string> Resources::ReadText(const std::string& relative) const {
  std::string path = Resolve(relative);
  std::string text;
  // An existing but empty file gives an empty string, not nullopt.
  if (path.empty() || !ReadFile(path, text)) return std::nullopt;
  return text;
}

Sprite Resources::GetSprite(const std::string& key) const {
  auto it = sprites_.find(key);
  return it == sprites_.end() ? nullptr : it->second;
}

void Resources::AddSprite(Sprite sprite) {
  if (sprite) sprites_[sprite->key] = std::move(sprite);
}

}  // namespace engine
