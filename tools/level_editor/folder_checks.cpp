/*
 * Checks a folder's levels against each other, in the order they are given. Edition and repeated
 * answers are judged over all levels, while runs of a kind and the spacing of word searches look
 * at the map levels alone, as a player meets them one after another. Only a level of the wrong
 * edition is an error; the other findings are warnings. Each check appends to one shared list, so
 * problems come out grouped by check.
 */
#include "tools/level_editor/folder_checks.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/level_editor/edition_alphabet.h"

namespace lex::editor {

namespace {

// Daily and VIP levels have no place in the map order, so they neither break a run nor fill a gap
// between word searches.
bool IsMapLevel(const Level& level) { return !level.isVIP && !level.isDailyLevel; }

std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// "map levels 12 to 15 (Level_12 to Level_15)"
std::string MapRange(const std::vector<const Level*>& map, std::size_t first, std::size_t last) {
  // `first` and `last` are indexes from 0 and both are included; the text counts from 1, so 11 and
  // 14 read as 12 to 15.
  return "map levels " + std::to_string(first + 1) + " to " + std::to_string(last + 1) + " (" + map[first]->name +
         " to " + map[last]->name + ")";
}

// Gathers the levels of each answer, then reports the answers found in two or more. `order` keeps
// them as first met, since the map would list them by bytes.
void CheckRepeatedAnswers(const std::vector<FolderLevel>& levels, std::vector<LevelProblem>& problems) {
  std::map<std::string, std::vector<std::string>> levelsOfAnswer;
  std::vector<std::string> order;
  for (const FolderLevel& entry : levels) {
    std::set<std::string> seen;
    for (const std::string& word : entry.source.level.words) {
      // Spellings that differ only in final forms count as the same answer.
      const std::string answer = WithoutFinalForms(word);
      // A word listed twice in one level must not make that level appear twice among the names.
      if (!seen.insert(answer).second) continue;
      if (levelsOfAnswer.count(answer) == 0) order.push_back(answer);
      levelsOfAnswer[answer].push_back(entry.source.level.name);
    }
  }
  for (const std::string& answer : order) {
    const std::vector<std::string>& names = levelsOfAnswer[answer];
    if (names.size() < 2) continue;
    problems.push_back({false, "answer \"" + answer + "\" is in " + std::to_string(names.size()) + " levels: " +
                                   NameList(names) + " (fine only where it means something else)"});
  }
}

void CheckEdition(const std::vector<FolderLevel>& levels, std::vector<LevelProblem>& problems) {
  const auto english = std::count_if(levels.begin(), levels.end(),
                                     [](const FolderLevel& entry) { return entry.source.level.isEnglish; });
  // English needs a strict majority. With 2 English levels of 4, 2 * 2 > 4 is false, so the folder
  // counts as Hebrew and the two English levels are reported.
  const bool folderIsEnglish = 2 * english > static_cast<std::ptrdiff_t>(levels.size());
  for (const FolderLevel& entry : levels) {
    if (entry.source.level.isEnglish == folderIsEnglish) continue;
    problems.push_back({true, entry.source.level.name + " is " + (folderIsEnglish ? "Hebrew" : "English") +
                                  ", but the folder's other levels are " + (folderIsEnglish ? "English" : "Hebrew") +
                                  " (\"isEnglish\")"});
  }
}

void CheckKindRuns(const std::vector<const Level*>& map, std::vector<LevelProblem>& problems) {
  for (std::size_t first = 0; first < map.size();) {
    std::size_t last = first;
    while (last + 1 < map.size() && map[last + 1]->levelType == map[first]->levelType) ++last;
    // Both ends belong to the run, hence the + 1: indexes 3 to 6 are four levels. A run is
    // reported once, however long it is.
    if (last - first + 1 > kMaxKindRun) {
      problems.push_back({false, MapRange(map, first, last) + " are all " +
                                     std::string(LevelTypeName(map[first]->levelType)) +
                                     ": at most " + std::to_string(kMaxKindRun) + " of a kind in a row"});
    }
    // Jumps past the whole run, so no level is looked at as the start of a second one.
    first = last + 1;
  }
}

void CheckWordSearchSpacing(const std::vector<const Level*>& map, std::vector<LevelProblem>& problems) {
  std::vector<std::size_t> wordSearches;
  for (std::size_t i = 0; i < map.size(); ++i) {
    if (map[i]->levelType == LevelType::WordSearch) wordSearches.push_back(i);
  }
  // The stretches without one: before the first, between two, after the last.
  std::size_t from = 0;
  // Runs one step past the last word search, to cover the stretch up to the end of the map;
  // without any word search that one step covers the whole map.
  for (std::size_t k = 0; k <= wordSearches.size(); ++k) {
    const std::size_t to = k < wordSearches.size() ? wordSearches[k] : map.size();
    // `to` is not part of the stretch. With word searches at indexes 4 and 10 it runs from 5 to 9,
    // five levels, named as map levels 6 to 10.
    if (to - from > kMaxLevelsWithoutWordSearch) {
      problems.push_back({false, MapRange(map, from, to - 1) + " hold no word search: about every fifth level should be one"});
    }
    // Only a stretch between two word searches can be too short; the first and last have a map end
    // on one side. Indexes 4 and 7 leave 7 - 4 - 1 = 2 levels between.
    if (k > 0 && k < wordSearches.size() && to - wordSearches[k - 1] - 1 < kMinLevelsBetweenWordSearches) {
      problems.push_back({false, "the word searches " + map[wordSearches[k - 1]]->name + " and " + map[to]->name +
                                     " (map levels " + std::to_string(wordSearches[k - 1] + 1) + " and " +
                                     std::to_string(to + 1) + ") stand too close: about every fifth level should be one"});
    }
    from = to + 1;
  }
}

}  // namespace

std::vector<LevelProblem> CheckFolderLevels(const std::vector<FolderLevel>& levels) {
  std::vector<LevelProblem> problems;
  CheckEdition(levels, problems);
  CheckRepeatedAnswers(levels, problems);
  // The pointers lead into `levels`, which stays unchanged during the call, and they do not
  // outlive it.
  std::vector<const Level*> map;
  for (const FolderLevel& entry : levels) {
    if (IsMapLevel(entry.source.level)) map.push_back(&entry.source.level);
  }
  CheckKindRuns(map, problems);
  CheckWordSearchSpacing(map, problems);
  return problems;
}

}  // namespace lex::editor
