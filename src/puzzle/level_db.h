#pragma once
// LevelDB: which words of a level number the player has already been paid for, kept on the
// device as one record per level number ("Level_12": the level and its words joined with ",").
#include <optional>
#include <string>

namespace lex {

struct LevelPrefs {
  int level = 0;
  std::string words;
};

class LevelDB {
 public:
  LevelDB() = delete;

  static constexpr const char* LEVEL_KEY = "Level_";

  static std::string GetKey(int level);
  static bool IsLevelExist(int level);
  static void AddLevel(int level, const std::string& word);
  static void AddWordToLevel(int level, const std::string& word);
  // True when the level's record holds the word (as part of its joined text); otherwise records
  // the word and answers false.
  static bool IsWordExists(int level, const std::string& word);

  static std::optional<LevelPrefs> GetLevelPrefs(int level);
};

}  // namespace lex
