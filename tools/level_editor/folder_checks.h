#pragma once
// Checks across the levels of an edition folder, which no single level shows: an answer repeated
// in several levels, a level of the other edition, and the rhythm of the map (no kind more than
// three times in a row, a word search about every fifth level).
#include <string>
#include <vector>

#include "tools/level_editor/level_checks.h"
#include "tools/level_editor/level_folder.h"

namespace lex::editor {

// The most map levels of one kind in a row, and the word-search spacing the map keeps to: more
// levels than this in a row without one, or fewer than that many levels between two, reads badly.
inline constexpr std::size_t kMaxKindRun = 3;
inline constexpr std::size_t kMaxLevelsWithoutWordSearch = 7;
inline constexpr std::size_t kMinLevelsBetweenWordSearches = 2;

// `levels` in map order (daily and VIP levels among them are left out of the rhythm).
std::vector<LevelProblem> CheckFolderLevels(const std::vector<FolderLevel>& levels);

}  // namespace lex::editor
