// lexicarta-editor level ...: validate, solve, reset, fill, upper and make one level file.
#include <algorithm>
#include <random>
#include <sstream>

#include "puzzle/editor_log.h"
#include "puzzle/level_source.h"
#include "puzzle/utf8_letters.h"
#include "puzzle/word_placement.h"
#include "tools/level_editor/command_args.h"
#include "tools/level_editor/editor_commands.h"
#include "tools/level_editor/level_checks.h"
#include "tools/level_editor/level_maker.h"

namespace lex::editor {

namespace {

constexpr const char* kLevelUsage =
    "level validate|solve|reset|upper FILE | level fill [--seed N] FILE | "
    "level make --type KIND --words W1,W2,... [--size CxR] [--lang he|en] [--seed N] [--out FILE] | "
    "level check DIR | level difficulty FILE|DIR [--write] | level preview FILE --out PNG [--size WxH] [--game PATH]";

// There are three outcomes: no --seed gives a random seed, a valid one gives its value, and an
// invalid one gives 0 with `ok` false. Callers must look at `ok`, because 0 is also a valid seed.
std::uint32_t SeedOption(const CommandArgs& args, bool& ok) {
  ok = true;
  const std::optional<std::string> text = args.Option("seed");
  // Each run without --seed draws a new number, so a result that must be repeatable needs the
  // option.
  if (!text) return std::random_device()();
  const std::optional<long long> seed = ParseWholeNumber(*text, 0, 0xFFFFFFFFLL);
  ok = seed.has_value();
  return seed ? static_cast<std::uint32_t>(*seed) : 0;
}

// The letters of the level against its alphabet, and a level without words; false when any is wrong.
bool PrintLetterProblems(const Level& level, std::ostream& err) {
  const std::vector<LevelProblem> problems = CheckLetters(level);
  for (const LevelProblem& problem : problems) err << (problem.isError ? "error: " : "warning: ") << problem.text << "\n";
  return !HasErrors(problems);
}

// Both checks run before their results are joined, so the user sees the word problems and the
// letter problems in one go. Letter warnings are printed but do not fail the command.
int Validate(LevelSource& source, std::ostream& out, std::ostream& err) {
  StreamLog log(out, err);
  const bool wordsFound = source.level.CheckIfWordsOk(log);
  const bool lettersRight = PrintLetterProblems(source.level, err);
  return wordsFound && lettersRight ? kExitOk : kExitFailed;
}

// Paths and disabled cells go to `out`, problems to `err`, so what was found is printed even when
// the command fails.
int Solve(const LevelSource& source, std::ostream& out, std::ostream& err) {
  const WordPlacements placements = SetWordIndexes(source.level);
  for (const WordIndexes& entry : placements.wordsIndexes) {
    out << entry.word << ":";
    for (GridPos pos : entry.path) out << " " << ToString(pos);
    out << "\n";
  }
  if (!placements.disabledCells.empty()) {
    out << "disabled:";
    for (GridPos pos : placements.disabledCells) out << " " << ToString(pos);
    out << "\n";
  }
  int result = kExitOk;
  if (!placements.Complete()) {
    err << placements.problem << "\n";
    result = kExitFailed;
  }
  // Goes through the listed words rather than the placements, since a word that was not found has
  // no placement to show. A missing word listed twice is named twice.
  for (const std::string& word : source.level.words) {
    const bool placed = std::any_of(placements.wordsIndexes.begin(), placements.wordsIndexes.end(),
                                    [&](const WordIndexes& entry) { return entry.word == word; });
    if (!placed) {
      err << "not found: " << word << (FinalFormHidesWord(source.level, word) ? kFinalFormHint : "") << "\n";
      result = kExitFailed;
    }
  }
  // The letter check can turn a success into a failure but never the reverse.
  return PrintLetterProblems(source.level, err) ? result : kExitFailed;
}

int Save(const std::filesystem::path& file, const LevelSource& source, std::ostream& err) {
  std::string error;
  if (WriteLevelSource(file, source, error)) return kExitOk;
  err << "lexicarta-editor: " << error << "\n";
  return kExitFailed;
}

// Blank entries are kept as empty strings instead of being dropped, so a stray comma reaches
// NormalizeWords as a word of its own: "cat, ,dog" gives "cat", "" and "dog".
std::vector<std::string> SplitWords(const std::string& list) {
  std::vector<std::string> words;
  std::stringstream stream(list);
  std::string word;
  while (std::getline(stream, word, ',')) {
    const auto first = word.find_first_not_of(" \t");
    const auto last = word.find_last_not_of(" \t");
    // A piece of only blanks has no first character to keep, and npos must not be used as a start
    // for substr.
    words.push_back(first == std::string::npos ? std::string() : word.substr(first, last - first + 1));
  }
  // getline yields no piece after a final comma, so "cat," would look the same as "cat"; this adds
  // the empty last word.
  if (!list.empty() && list.back() == ',') words.emplace_back();
  return words;
}

// Columns come first: "8x6" is 8 columns and 6 rows. Only a small x separates them, and each side
// must lie between kMinGridSide and kMaxGridSide.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
  const auto separator = text.find('x');
  if (separator == std::string::npos) return std::nullopt;
  const auto columns = ParseWholeNumber(text.substr(0, separator), kMinGridSide, kMaxGridSide);
  const auto rows = ParseWholeNumber(text.substr(separator + 1), kMinGridSide, kMaxGridSide);
  if (!columns || !rows) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(*columns), static_cast<int>(*rows));
}

// The edition of the words: Hebrew when every word has Hebrew letters, English when none has.
std::optional<bool> DetectEnglish(const std::vector<std::string>& words) {
  const auto hebrew = std::count_if(words.begin(), words.end(), [](const std::string& w) { return HasHebrewLetters(w); });
  // Zero is tested first, so an empty list counts as English and does not fall into the next line,
  // where 0 also equals its size.
  if (hebrew == 0) return true;
  if (hebrew == static_cast<std::ptrdiff_t>(words.size())) return false;
  return std::nullopt;
}

int Make(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  // RunLevelCommand has already removed the action word, so anything left over is a stray
  // argument.
  if (!args.positional.empty()) return UsageError(err, "level make takes no file; use --out FILE", kLevelUsage);
  // The option list is shared by the level actions, so the parser accepts --game for make as well
  // and it has to be refused here.
  if (args.Option("game")) return UsageError(err, "level make takes no --game", kLevelUsage);
  const std::optional<std::string> typeName = args.Option("type");
  const std::optional<std::string> wordList = args.Option("words");
  if (!typeName || !wordList) return UsageError(err, "level make needs --type and --words", kLevelUsage);

  MakeRequest request;
  const std::optional<LevelType> type = LevelTypeFromName(*typeName);
  if (!type) {
    std::string kinds;
    for (LevelType known : AllLevelTypes()) kinds += " " + std::string(LevelTypeName(known));
    return UsageError(err, "unknown kind " + *typeName + "; the kinds are" + kinds, kLevelUsage);
  }
  request.type = *type;

  const std::vector<std::string> words = SplitWords(*wordList);
  const std::optional<std::string> lang = args.Option("lang");
  std::optional<bool> isEnglish;
  if (lang) {
    if (*lang != "he" && *lang != "en") return UsageError(err, "--lang is he or en, not " + *lang, kLevelUsage);
    isEnglish = *lang == "en";
  } else {
    // Without --lang the words decide. A mixture gives no answer, and the user is asked instead of
    // one edition being picked.
    isEnglish = DetectEnglish(words);
    if (!isEnglish) return UsageError(err, "the words mix Hebrew and other letters; give --lang", kLevelUsage);
  }
  request.isEnglish = *isEnglish;

  std::string error;
  std::optional<std::vector<std::string>> normalized = NormalizeWords(words, request.isEnglish, error);
  if (!normalized) return UsageError(err, error, kLevelUsage);
  request.words = std::move(*normalized);

  if (const std::optional<std::string> size = args.Option("size")) {
    // The size stays unset when the option is missing, which leaves the choice to MakeLevel; an
    // option that does not parse is an error and does not fall back to that.
    request.size = ParseSize(*size);
    if (!request.size) {
      return UsageError(err, "--size is CxR with columns and rows from 3 to 10, not " + *size, kLevelUsage);
    }
  }
  bool seedOk = true;
  request.seed = SeedOption(args, seedOk);
  if (!seedOk) return UsageError(err, "--seed is a whole number from 0 to 4294967295", kLevelUsage);

  const std::optional<std::string> outFile = args.Option("out");
  // The output path is tested before the level is made, so a wrong path costs no work and an
  // existing level is not replaced.
  if (outFile && std::filesystem::exists(*outFile)) {
    return UsageError(err, *outFile + " exists already; make writes new files only", kLevelUsage);
  }
  if (outFile) {
    // A bare file name has an empty parent path; making it absolute first gives the current
    // folder, which can then be tested.
    const std::filesystem::path folder = std::filesystem::absolute(*outFile).parent_path();
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) {
      return UsageError(err, "cannot write " + *outFile + ": there is no folder " + folder.string(), kLevelUsage);
    }
  }

  std::optional<Level> level = MakeLevel(request, error);
  if (!level) return UsageError(err, error, kLevelUsage);
  LevelSource source;
  source.level = std::move(*level);
  // The file name without its extension becomes the level's name: "levels/cat.json" makes a level
  // called "cat".
  if (outFile) source.level.name = std::filesystem::path(*outFile).stem().string();

  // The log is captured and not streamed, because `out` may be carrying the level itself; only its
  // error lines are passed on, to `err`.
  CapturedLog log;
  source.level.CheckIfWordsOk(log);
  for (const CapturedLog::Entry& entry : log.entries) {
    if (entry.isError) err << entry.text << "\n";
  }
  // Each placement problem is printed as a warning here, whatever its own kind, and the level is
  // still printed or saved.
  for (const LevelProblem& problem : CheckPlacements(source.level, SetWordIndexes(source.level))) {
    err << "warning: " << problem.text << "\n";
  }
  // Without --out the level text is the only thing on `out`, so it can be piped into a file while
  // the messages stay on `err`.
  if (!outFile) {
    out << FormatLevelSource(source, source.level.name);
    return kExitOk;
  }
  if (Save(*outFile, source, err) != kExitOk) return kExitFailed;
  out << "made " << *outFile << ": " << LevelTypeName(source.level.levelType) << ", "
      << source.level.lettersMatrix.Columns() << "x" << source.level.lettersMatrix.Rows() << " grid, "
      << source.level.words.size() << (source.level.words.size() == 1 ? " word\n" : " words\n");
  return kExitOk;
}

}  // namespace

// Parses once for all actions, then narrows down. Check, difficulty, preview and make go to their
// own functions with their own argument rules; the actions that remain share the pattern of one
// FILE that is read, used and, for some, saved.
int RunLevelCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<CommandArgs> args =
      ParseCommandArgs(words, {"seed", "type", "words", "size", "lang", "out", "game"}, error, {"write"});
  if (!args) return UsageError(err, error, kLevelUsage);
  if (args->positional.empty()) return UsageError(err, "level needs an action", kLevelUsage);
  const std::string action = args->positional[0];
  if (action == "check" || action == "difficulty") return RunLevelPipelineAction(*args, out, err);
  if (action == "preview") return PreviewLevel(*args, out, err);
  // Has to come after the dispatch above, since difficulty is allowed to take --write.
  if (!args->flags.empty()) return UsageError(err, "level " + action + " takes no --write", kLevelUsage);
  if (action == "make") {
    // The parsed arguments are const, so the action word is removed from a copy; Make then expects
    // no positionals at all.
    CommandArgs makeArgs = *args;
    makeArgs.positional.erase(makeArgs.positional.begin());
    return Make(makeArgs, out, err);
  }
  const bool knownAction = action == "validate" || action == "solve" || action == "reset" || action == "fill" ||
                           action == "upper";
  if (!knownAction) return UsageError(err, "unknown level action " + action, kLevelUsage);
  if (args->positional.size() != 2) return UsageError(err, "level " + action + " takes one FILE", kLevelUsage);
  const bool takesSeed = action == "fill";
  // The limit is 0 for actions without a seed. For fill it is the number of seeds given: --seed
  // alone is 1 against 1 and passes, --seed with --size is 2 against 1 and is refused, and --size
  // alone is 1 against 0 and is refused too.
  if (args->options.size() > (takesSeed ? args->options.count("seed") : 0)) {
    return UsageError(err, "level " + action + " takes no such option", kLevelUsage);
  }

  const std::filesystem::path file = args->positional[1];
  std::optional<LevelSource> source = ReadLevelSource(file, error);
  if (!source) return UsageError(err, error, kLevelUsage);

  // Validate and solve return before the save at the end, so they leave the file as it is; reset,
  // fill and upper go on to write it back.
  if (action == "validate") return Validate(*source, out, err);
  if (action == "solve") return Solve(*source, out, err);
  if (action == "reset") {
    StreamLog log(out, err);
    source->level.Reset(log);
    out << "readonly_words:" << source->level.readonly_words << "\nreadonly_chars: " << source->level.readonly_chars
        << "\n";
  } else if (action == "fill") {
    bool seedOk = true;
    const std::uint32_t seed = SeedOption(*args, seedOk);
    // Returns before the letters are touched, so a wrong seed leaves the file unchanged.
    if (!seedOk) return UsageError(err, "--seed is a whole number from 0 to 4294967295", kLevelUsage);
    source->level.FillLetters(seed);
  } else {
    // Only upper gets here: the other known actions are handled above and unknown ones were
    // refused before the file was read.
    source->level.UpdateAll();
  }
  // The level goes back into the file it was read from, and a failed write decides the exit code
  // even after reset has printed its counts.
  return Save(file, *source, err);
}

}  // namespace lex::editor
