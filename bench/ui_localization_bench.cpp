// Figures of the language table: GetText over a 400-key language (the index), against the walk
// over the entries it stands for, and building the index.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "ui/localization_manager.h"
#include "support/bench_main.h"

using lex::Language;
using lex::LocalizationManager;

namespace {

constexpr int kKeys = 400;

// Fill and LookupOrder share this spelling, so a number below kKeys is a key that exists and one
// from kKeys up is missing.
std::string KeyName(int i) { return "SOME_TEXT_KEY_" + std::to_string(i); }

// Two editions of 400 keys each, the current one first, values of a typical sentence length.
void Fill(LocalizationManager& manager) {
  for (int id : {1, 2}) {
    Language language{id == 1 ? "Hebrew" : "English", id, id == 1, {}};
    for (int i = 0; i < kKeys; ++i)
      language.textKeyValueList.push_back({KeyName(i), "A sentence of about fifty characters, number " + std::to_string(i)});
    manager.languages.push_back(language);
  }
}

// The fixed seed gives both lookup benchmarks the same keys in the same order. Numbers run from 0
// to 439, and the 40 from 400 up have no entry, about one in eleven. The keys are built ahead so
// that making the strings is not timed.
std::vector<std::string> LookupOrder() {
  std::vector<std::string> keys;
  std::mt19937 random(7);
  for (int i = 0; i < 4096; ++i) keys.push_back(KeyName(static_cast<int>(random() % (kKeys + 40))));  // some missing
  return keys;
}

void BM_GetText(benchmark::State& state) {
  LocalizationManager manager;
  Fill(manager);
  auto keys = LookupOrder();
  size_t i = 0;
  for (auto _ : state) {
    // There are 4096 keys, a power of two, so the mask wraps the index: 4096 & 4095 is 0 again.
    // Changing the number of keys means changing the mask here and in BM_LinearWalk.
    benchmark::DoNotOptimize(manager.GetText(keys[i++ & 4095]));
  }
  state.SetLabel("index, 400 keys, 10% missing");
}
BENCHMARK(BM_GetText);

void BM_LinearWalk(benchmark::State& state) {
  LocalizationManager manager;
  Fill(manager);
  auto keys = LookupOrder();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ & 4095];
    // A missing key keeps this value after a comparison with all the entries of the current
    // language, the slowest case of the walk.
    std::string found = LocalizationManager::UNDEFINED_TEXT;
    for (const Language& language : manager.languages) {
      if (language.languageID != manager.currentLanguageID) continue;
      auto it = std::find_if(language.textKeyValueList.begin(), language.textKeyValueList.end(),
                             [&](const lex::TextKeyValue& e) { return e.key == key; });
      if (it != language.textKeyValueList.end()) {
        found = it->value;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel("the walk the index replaces");
}
BENCHMARK(BM_LinearWalk);

void BM_BuildIndex(benchmark::State& state) {
  LocalizationManager manager;
  Fill(manager);
  // The same filled manager is indexed again each time, so filling it stays outside the timed
  // loop.
  for (auto _ : state) manager.RebuildIndex();
  state.SetLabel("once per run");
}
BENCHMARK(BM_BuildIndex);

}  // namespace

LEXICARTA_BENCHMARK_MAIN()
