// Word placement (SetWordIndexes) of a 10x10 level with 15 words, for a snake kind and for word
// search, and the grids that once stalled the search: the longest the board can spend opening a
// level is the time it takes to spend the search's step budget.
// Run: build/release/bench/puzzle_placement_bench
#include <random>

#include <benchmark/benchmark.h>

#include "puzzle/level.h"
#include "puzzle/word_placement.h"
#include "support/bench_main.h"

namespace {

// Random letters laid along a path that snakes through the rows; the words are consecutive
// pieces of that path (six or seven letters each), so every word is there to be found.
lex::Level SnakeLevel(lex::LevelType type) {
  lex::Level level;
  level.levelType = type;
  level.lettersMatrix = lex::LettersMatrix(10, 10);
  std::mt19937 random(12345);
  std::vector<lex::GridPos> path;
  for (int y = 0; y < 10; ++y) {
    for (int i = 0; i < 10; ++i) path.push_back({y % 2 == 0 ? i : 9 - i, y});
  }
  std::size_t at = 0;
  for (int w = 0; w < 15; ++w) {
    const std::size_t length = w < 10 ? 7 : 6;
    std::string word;
    for (std::size_t i = 0; i < length; ++i, ++at) {
      const std::string letter(1, static_cast<char>('A' + random() % 26));
      level.lettersMatrix(path[at]) = letter;
      word += letter;
    }
    level.words.push_back(word);
  }
  return level;
}

// Word search: the same words along rows and columns of a filled grid.
lex::Level WordSearchLevel() {
  lex::Level level;
  level.levelType = lex::LevelType::WordSearch;
  level.lettersMatrix = lex::LettersMatrix(10, 10);
  std::mt19937 random(6789);
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) level.lettersMatrix(x, y) = std::string(1, static_cast<char>('A' + random() % 26));
  }
  for (int w = 0; w < 15; ++w) {
    std::string word;
    const bool across = w < 10;
    for (int i = 0; i < (across ? 7 : 6); ++i) {
      word += across ? level.lettersMatrix(i + w % 3, w) : level.lettersMatrix(w - 10, i + 2);
    }
    level.words.push_back(word);
  }
  return level;
}

void BM_SetWordIndexesSnake(benchmark::State& state) {
  const lex::Level level = SnakeLevel(lex::LevelType::Proverb);
  for (auto _ : state) benchmark::DoNotOptimize(lex::SetWordIndexes(level));
  state.counters["placements"] = static_cast<double>(lex::SetWordIndexes(level).wordsIndexes.size());
}
BENCHMARK(BM_SetWordIndexesSnake)->Unit(benchmark::kMicrosecond);

void BM_SetWordIndexesWordSearch(benchmark::State& state) {
  const lex::Level level = WordSearchLevel();
  for (auto _ : state) benchmark::DoNotOptimize(lex::SetWordIndexes(level));
  state.counters["placements"] = static_cast<double>(lex::SetWordIndexes(level).wordsIndexes.size());
}
BENCHMARK(BM_SetWordIndexesWordSearch)->Unit(benchmark::kMicrosecond);

// A 10x10 grid of one letter, with a word of 75 of it: found, after many dead ends.
void BM_SetWordIndexesOneLetterGrid(benchmark::State& state) {
  lex::Level level;
  level.levelType = lex::LevelType::Riddle;
  level.lettersMatrix = lex::LettersMatrix(10, 10);
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) level.lettersMatrix(x, y) = "A";
  }
  level.words = {std::string(static_cast<std::size_t>(state.range(0)), 'A')};
  for (auto _ : state) benchmark::DoNotOptimize(lex::SetWordIndexes(level));
  state.counters["placements"] = static_cast<double>(lex::SetWordIndexes(level).wordsIndexes.size());
}
BENCHMARK(BM_SetWordIndexesOneLetterGrid)->Arg(11)->Arg(75)->Arg(101)->Unit(benchmark::kMicrosecond);

// Two letters at random and a word of thirty of them: more paths than the budget lets the search
// walk, so it gives up.
void BM_SetWordIndexesGivesUp(benchmark::State& state) {
  lex::Level level;
  level.levelType = lex::LevelType::Riddle;
  level.lettersMatrix = lex::LettersMatrix(10, 10);
  std::mt19937 random(2);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) level.lettersMatrix(x, y) = random() % 2 ? "A" : "B";
  }
  std::string word;
  for (int i = 0; i < 30; ++i) word += random() % 2 ? "A" : "B";
  level.words = {word};
  for (auto _ : state) benchmark::DoNotOptimize(lex::SetWordIndexes(level));
  state.counters["gave up"] = lex::SetWordIndexes(level).Complete() ? 0 : 1;
  state.counters["steps"] = static_cast<double>(lex::PathSearchBudget::kLevelSteps);
}
BENCHMARK(BM_SetWordIndexesGivesUp)->Unit(benchmark::kMillisecond);

}  // namespace

LEXICARTA_BENCHMARK_MAIN()
