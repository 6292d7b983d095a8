/*
 * Sorts loaded levels into regular, VIP and daily lists, and arranges the regular ones into the
 * order of the map. The arrangement starts from difficulty, deals the kinds out in rounds, spreads
 * word-search levels between them, and then applies tables of fixed places and swaps. Those tables
 * work on the list as the earlier steps left it, so the order of the steps decides the result. The
 * remaining code prints the finished order or adds up the coins it pays, and takes a level's
 * number from its position.
 */
#include "puzzle/level_catalogue.h"

#include <algorithm>
#include <charconv>

#include "player/prices.h"
#include "puzzle/editor_log.h"
#include "puzzle/level_rewards.h"

namespace lex {

namespace {

std::string FloatText(float value) {
  // `std::to_chars` writes the shortest text that reads back as the same float, such as "2.5", and
  // adds no terminating zero, so the end comes from `result.ptr`.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string KindText(const Level& level) { return std::string(LevelTypeName(level.levelType)); }

LevelPtr ItemOrNull(const std::vector<LevelPtr>& list, std::size_t index) {
  // Null stands for a list that is too short, which lets a round go on without that kind.
  return index < list.size() ? list[index] : nullptr;
}

}  // namespace

void LevelCatalogue::AddBundleLevels(std::vector<Level> bundleLevels) {
  for (Level& level : bundleLevels) {
    // Levels without words are dropped here and reach none of the lists.
    if (level.words.empty()) continue;
    auto shared = std::make_shared<Level>(std::move(level));
    // VIP is tested first, so a level with both flags goes to the VIP list only.
    if (shared->isVIP) {
      vipLevels.push_back(std::move(shared));
    } else if (shared->isDailyLevel) {
      dailyLevels.push_back(std::move(shared));
    } else {
      levels.push_back(std::move(shared));
    }
  }
}

void LevelCatalogue::SortLevelsByScore(EditorLog& log) {
  // The kind lists are refilled from `levels` below; without clearing them a second call would add
  // their levels again.
  for (auto* list : {&proverbLevels, &relatedLevels, &wordSearchLevels, &riddleLevels, &generalKnowLevels}) {
    list->clear();
  }
  // A stable sort keeps levels of equal difficulty in the order they were added.
  std::stable_sort(levels.begin(), levels.end(),
                   [](const LevelPtr& a, const LevelPtr& b) { return a->levelDifficulity < b->levelDifficulity; });
  for (const LevelPtr& level : levels) {
    const std::string kind = KindText(*level);
    if (kind == "Proverb") {
      proverbLevels.push_back(level);
    } else if (kind == "GeneralKnowledge") {
      generalKnowLevels.push_back(level);
    } else if (kind == "RelatedWords") {
      relatedLevels.push_back(level);
    } else if (kind == "Riddle") {
      riddleLevels.push_back(level);
    } else {
      // Takes whatever the tests above did not name, so WordBuilding levels land here together
      // with WordSearch.
      wordSearchLevels.push_back(level);
    }
  }

  // Rounds of riddle, proverb, general knowledge and related words, as many as there are
  // related-words levels.
  levels.clear();
  // With two related-words levels, one riddle, two proverbs and no general knowledge, the result
  // is riddle, proverb, related, proverb, related. Levels of the other kinds beyond the
  // related-words count leave `levels` but stay in their kind lists.
  for (std::size_t a = 0; a < relatedLevels.size(); ++a) {
    for (const auto* list : {&riddleLevels, &proverbLevels, &generalKnowLevels}) {
      // The test keeps null pointers out of `levels`, which the printing and coin methods
      // dereference unchecked.
      if (LevelPtr level = ItemOrNull(*list, a)) levels.push_back(level);
    }
    levels.push_back(relatedLevels[a]);
  }

  // Word-search levels spread evenly from index 6 on.
  log.Log("wordsearch levels: " + std::to_string(wordSearchLevels.size()));
  if (!wordSearchLevels.empty()) {
    // With 90 levels and 10 word-search levels the step is 100 / 10 = 10, giving the indexes 6, 16
    // and so on up to 96. That last one fits because nine insertions have already grown the list
    // to 99. The inserted count ends the loop even if the division gives 0.
    const std::size_t step = (levels.size() + 10) / wordSearchLevels.size();
    std::size_t inserted = 0;
    for (std::size_t index = 6; index < levels.size() && inserted < wordSearchLevels.size(); index += step) {
      levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(index), wordSearchLevels[inserted]);
      ++inserted;
    }
    log.Log("wordsearch levels inserted: " + std::to_string(inserted));
  }

  // Fixed places of single levels in the curated map order.
  const std::pair<const char*, int> moves[] = {
      {"Level_306", 283}, {"Level_195", 270}, {"Level_187", 261}, {"Level_212", 248},
      {"Level_330", 239}, {"Level_340", 226}, {"Level_285", 217}, {"Level_159", 204},
      {"Level_109", 195}, {"Level_177", 182}, {"Level_202", 173}};
  // A move shifts the levels between the old and the new place by one, so reordering this table
  // can change the final map.
  for (const auto& [name, index] : moves) RemoveAndInsertAtIndex(name, index, log);
  const std::pair<const char*, int> firstLevels[] = {
      {"Level_33", 0}, {"Level_1", 1}, {"Level_51", 2}, {"Level_76", 3}, {"Level_358", 4}};
  for (const auto& [name, index] : firstLevels) ReplaceTwoIndexes(name, index, log);
  const std::pair<const char*, const char*> swaps[] = {
      {"Level_96", "Level_29"}, {"Level_29", "Level_34"}, {"Level_21", "Level_25"}, {"Level_38", "Level_16"},
      {"Level_190", "Level_18"}, {"Level_16", "Level_35"}, {"Level_26", "Level_36"}};
  // Names are looked up afresh for each pair. Level_29 first trades places with Level_96, and
  // Level_34 then gets the place Level_29 has just taken.
  for (const auto& [first, second] : swaps) ReplaceTwoIndexes(first, second, log);
  const std::pair<const char*, int> laterLevels[] = {
      {"Level_15", 20},   {"Level_179", 49},  {"Level_137", 71}, {"Level_240", 87},
      {"Level_221", 103}, {"Level_297", 131}, {"Level_67", 157}, {"Level_246", 185},
      {"Level_66", 220},  {"Level_197", 260}, {"Level_185", 304}};
  for (const auto& [name, index] : laterLevels) ReplaceTwoIndexes(name, index, log);

  PrintLevels(log);
}

void LevelCatalogue::PrintLevels(EditorLog& log) const {
  std::string text;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const Level& level = *levels[i];
    text += "\nind: " + std::to_string(i);
    if (!level.levelImage.empty()) text += " ImgName: " + level.levelImage;
    text += " Name is: " + level.name + "   Diff is: " + FloatText(level.levelDifficulity) +
            "   Level Type: " + KindText(level) + " IsGold: " + (level.isGoldLevel ? "true" : "false");
  }
  log.Log(text);
}

// Counts from 1, while PrintLevels shows the index from 0: level_num 7 here is ind 6 there.
void LevelCatalogue::PrintLevelsTypes(EditorLog& log) const {
  std::string text;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    text += " \n level_num: " + std::to_string(i + 1) + ", level_name: " + levels[i]->name + ", type: " +
            KindText(*levels[i]);
  }
  log.Log(text);
}

void LevelCatalogue::PrintLevelsInfo(EditorLog& log) const {
  std::string text;
  for (const LevelPtr& level : levels) text += " \n level: " + level->name + ", type: " + KindText(*level);
  log.Log(text);
}

int LevelCatalogue::GetLevelByName(const std::string& name, EditorLog& log) const {
  // The search runs from the end, so the later of two levels with the same name is found. The
  // index is signed so that the loop can pass below 0 and stop.
  for (int i = static_cast<int>(levels.size()) - 1; i >= 0; --i) {
    if (levels[static_cast<std::size_t>(i)]->name == name) return i;
  }
  // The callers that take names do nothing on -1, so a table entry whose level is absent costs a
  // log line and leaves the map as it is.
  log.LogError("level name wasn't found!!!");
  return -1;
}

void LevelCatalogue::RemoveAndInsertAtIndex(const std::string& name, int index, EditorLog& log) {
  const int found = GetLevelByName(name, log);
  if (found > 0) RemoveAndInsertAtIndex(found, index, log);
}

void LevelCatalogue::RemoveAndInsertAtIndex(int from, int to, EditorLog& log) {
  // After the removal the level may go anywhere from the front to the end.
  if (!IsIndex(from) || !IsIndex(to)) {
    // Names the offending index, and `from` when both are out of range.
    log.LogError("index out of range: " + std::to_string(IsIndex(from) ? to : from) + " (" +
                 std::to_string(levels.size()) + " levels)");
    return;
  }
  LevelPtr moved = levels[static_cast<std::size_t>(from)];
  levels.erase(levels.begin() + from);
  // `to` is the level's final index, counted after the removal: moving 0 to 2 in A B C D gives B C
  // A D.
  levels.insert(levels.begin() + to, std::move(moved));
}

void LevelCatalogue::ReplaceTwoIndexes(const std::string& name, int index, EditorLog& log) {
  const int found = GetLevelByName(name, log);
  if (found > 0) ReplaceTwoIndexes(found, index, log);
}

void LevelCatalogue::ReplaceTwoIndexes(const std::string& name1, const std::string& name2, EditorLog& log) {
  const int first = GetLevelByName(name1, log);
  const int second = GetLevelByName(name2, log);
  if (first > 0 && second > 0) ReplaceTwoIndexes(first, second, log);
}

void LevelCatalogue::ReplaceTwoIndexes(int first, int second, EditorLog& log) {
  if (!IsIndex(first) || !IsIndex(second)) {
    log.LogError("index out of range: " + std::to_string(IsIndex(first) ? second : first) + " (" +
                 std::to_string(levels.size()) + " levels)");
    return;
  }
  // Only the two pointers trade places, so every other level keeps its index, unlike in a move.
  std::swap(levels[static_cast<std::size_t>(first)], levels[static_cast<std::size_t>(second)]);
}

float LevelCatalogue::CalculateTotalCoins(EditorLog& log) const {
  float coins = 0;
  // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
  // count. A limit beyond the list stops at its end.
  const std::size_t count = std::min(levels.size(), static_cast<std::size_t>(std::max(calculateTotalCoinsUntilLevel, 0)));
  for (std::size_t i = 0; i < count; ++i) {
    const int levelNumber = static_cast<int>(i) + 1;
    // The tutorial levels pay nothing.
    if (levelNumber <= Prices::TUTORIAL_END_LEVEL) continue;
    const int words = static_cast<int>(levels[i]->words.size());
    // Every word but the last pays at the streak it reaches; the last one ends the level.
    for (int inRow = 1; inRow < words; ++inRow) coins += LevelRewards::GetCoinsReward(false, inRow, levelNumber);
    // A level of four words adds the rewards for streaks 1, 2 and 3, then the level-ending reward
    // at streak 4. The sum thus assumes an unbroken streak through each level.
    coins += LevelRewards::GetCoinsReward(true, words, levelNumber);
  }
  log.Log("coins: " + FloatText(coins));
  return coins;
}

}  // namespace lex
