#pragma once
// The catalogue of levels: the map levels in map order, the daily levels and the VIP levels, as
// the content bundle fills them; and the editor's catalogue tool, which orders the map levels by
// difficulty and kind, moves levels by name and prints the catalogue.
#include <memory>
#include <string>
#include <vector>

#include "puzzle/level.h"

namespace lex {

class EditorLog;

using LevelPtr = std::shared_ptr<Level>;

class LevelCatalogue {
 public:
  // Editor tool: how many map levels CalculateTotalCoins sums.
  int calculateTotalCoinsUntilLevel = 0;
  // Editor tool: the map levels of one kind each, filled by SortLevelsByScore.
  std::vector<LevelPtr> proverbLevels;
  std::vector<LevelPtr> relatedLevels;
  std::vector<LevelPtr> wordSearchLevels;
  std::vector<LevelPtr> riddleLevels;
  std::vector<LevelPtr> generalKnowLevels;

  // Map level n (one-based) is levels[n - 1].
  std::vector<LevelPtr> levels;
  std::vector<LevelPtr> dailyLevels;
  std::vector<LevelPtr> vipLevels;

  // Appends the bundle's levels in their order: VIP levels to vipLevels, daily levels to
  // dailyLevels, the rest to levels. Levels without words are skipped.
  void AddBundleLevels(std::vector<Level> bundleLevels);

  // Editor catalogue tool.
  void SortLevelsByScore(EditorLog& log);
  void PrintLevels(EditorLog& log) const;
  void PrintLevelsTypes(EditorLog& log) const;
  void PrintLevelsInfo(EditorLog& log) const;
  // Index of the last map level with that name, or -1 (logged).
  int GetLevelByName(const std::string& name, EditorLog& log) const;
  // Moves by name act only when every named level is found past index 0.
  void RemoveAndInsertAtIndex(const std::string& name, int index, EditorLog& log);
  void RemoveAndInsertAtIndex(int from, int to, EditorLog& log);
  void ReplaceTwoIndexes(const std::string& name, int index, EditorLog& log);
  void ReplaceTwoIndexes(const std::string& name1, const std::string& name2, EditorLog& log);
  void ReplaceTwoIndexes(int first, int second, EditorLog& log);
  // Coins a player earns winning the first calculateTotalCoinsUntilLevel map levels with every
  // word in a row; logged and answered.
  float CalculateTotalCoins(EditorLog& log) const;

 private:
  bool IsIndex(int index) const { return index >= 0 && index < static_cast<int>(levels.size()); }
};

}  // namespace lex
