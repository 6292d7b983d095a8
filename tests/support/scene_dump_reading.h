// Reading the scene dump a game run leaves (`--dump-scene FILE`).
#pragma once

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

namespace testing_support {

// Whether an object at `path` is shown in the scene dump under `node`.
inline bool ShownInDump(const nlohmann::json& node, const std::string& path) {
  if (node.value("path", "") == path && node.value("activeInHierarchy", false)) return true;
  if (!node.contains("children")) return false;
  const nlohmann::json& children = node["children"];
  return std::any_of(children.begin(), children.end(),
                     [&](const nlohmann::json& child) { return ShownInDump(child, path); });
}

}  // namespace testing_support
