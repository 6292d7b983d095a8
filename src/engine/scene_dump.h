// The scene dump: the whole tree as JSON (paths, active state, component kinds, texts, colours,
// alpha, positions, sizes, sprites), for tests, scripts and looking into a running game.
#pragma once

#include <string>

namespace engine {

class Runtime;
class SceneObject;

// The tree under `root` (the runtime's root when null) as pretty JSON text.
std::string DumpScene(Runtime& runtime, const SceneObject* root = nullptr);
bool WriteSceneDump(Runtime& runtime, const std::string& path, std::string* error);

}  // namespace engine
