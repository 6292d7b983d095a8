/*
 * Converts levels to and from JSON in two forms: the source an author edits and the record the
 * game loads. The table kFields drives both: parsing looks each key up in it, writing walks it in
 * order, and a field's use decides which form carries it. Values pass through overloaded ReadValue
 * and WriteValue functions; a failed read returns false with a reason, to which each caller adds
 * the entry, field or file. Pictures in a source take their own path, because there they may be
 * descriptions as well as file names. CheckLevelRules runs last for both forms, since it compares
 * fields with each other.
 */
#include "puzzle/level_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "puzzle/text_file.h"
#include "puzzle/utf8_letters.h"

namespace lex {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Readers of one value; each answers false with a reason that the caller prefixes with the field.

bool ReadValue(const json& value, bool& out, std::string& error) {
  if (!value.is_boolean()) {
    error = "must be true or false";
    return false;
  }
  out = value.get<bool>();
  return true;
}

bool ReadValue(const json& value, float& out, std::string& error) {
  if (!value.is_number()) {
    error = "must be a number";
    return false;
  }
  const double number = value.get<double>();
  // Checked before the cast, because converting a double outside the range of float is undefined.
  // The negated comparison also refuses NaN, for which every ordinary comparison is false.
  if (!(std::fabs(number) <= std::numeric_limits<float>::max())) {
    error = "must be a number from -3.4e38 to 3.4e38, not " + value.dump();
    return false;
  }
  out = static_cast<float>(number);
  return true;
}

bool ReadValue(const json& value, std::int32_t& out, std::string& error) {
  // The range is tested on the 64-bit value before narrowing, so 2147483648 is refused instead of
  // wrapping to a negative number. A number written as 3.0 is refused too, since the JSON library
  // stores it as a floating-point value.
  const bool inRange = value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                       value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
  if (!inRange) {
    error = "must be a whole number";
    return false;
  }
  out = static_cast<std::int32_t>(value.get<std::int64_t>());
  return true;
}

bool ReadValue(const json& value, std::string& out, std::string& error) {
  if (!value.is_string()) {
    error = "must be a text";
    return false;
  }
  out = value.get<std::string>();
  return true;
}

// Reads into a separate list, so `out` keeps its old contents when an entry fails. Entries are
// counted from 1 in the message: a number in second place of a text list gives "entry 2 must be a
// text".
template <class T>
bool ReadValue(const json& value, std::vector<T>& out, std::string& error) {
  if (!value.is_array()) {
    error = "must be a list";
    return false;
  }
  std::vector<T> items(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!ReadValue(value[i], items[i], error)) {
      error = "entry " + std::to_string(i + 1) + " " + error;
      return false;
    }
  }
  out = std::move(items);
  return true;
}

bool ReadValue(const json& value, LevelType& out, std::string& error) {
  // Anything but a text gives no type and ends in the same message as an unknown name. The message
  // is built from AllLevelTypes, so it keeps up when kinds are added.
  std::optional<LevelType> type = value.is_string() ? LevelTypeFromName(value.get<std::string>()) : std::nullopt;
  if (!type) {
    error = "must be one of";
    for (LevelType known : AllLevelTypes()) error += " " + std::string(LevelTypeName(known));
    return false;
  }
  out = *type;
  return true;
}

// Rows top to bottom, each row the cells left to right: entry x of row y is lettersMatrix(x, y).
bool ReadValue(const json& value, LettersMatrix& out, std::string& error) {
  if (!value.is_array() || !std::all_of(value.begin(), value.end(), [](const json& row) { return row.is_array(); })) {
    error = "must be a list of rows, each a list of one-letter texts";
    return false;
  }
  const int rows = static_cast<int>(value.size());
  // The first row sets the width that every other row must match. An empty list gives a matrix of
  // 0 by 0 without touching value[0], which would not exist.
  const int columns = rows == 0 ? 0 : static_cast<int>(value[0].size());
  LettersMatrix matrix(columns, rows);
  for (int y = 0; y < rows; ++y) {
    const json& row = value[static_cast<std::size_t>(y)];
    if (static_cast<int>(row.size()) != columns) {
      error = "row " + std::to_string(y + 1) + " has " + std::to_string(row.size()) + " entries, row 1 has " +
              std::to_string(columns);
      return false;
    }
    for (int x = 0; x < columns; ++x) {
      const json& cell = row[static_cast<std::size_t>(x)];
      // A null cell is skipped and keeps the value the matrix was built with.
      if (cell.is_null()) continue;
      // Letters are counted rather than bytes, because a Hebrew letter takes two bytes in UTF-8.
      // An empty text passes as well and stands for a cell without a letter.
      const bool oneLetter = cell.is_string() && CountLetters(cell.get_ref<const std::string&>()) <= 1;
      if (!oneLetter) {
        error = "row " + std::to_string(y + 1) + ", entry " + std::to_string(x + 1) + " must be one letter, not " +
                cell.dump();
        return false;
      }
      matrix(x, y) = cell.get<std::string>();
    }
  }
  // Assigned only once every cell has been read, so a bad cell leaves the level's matrix
  // untouched.
  out = std::move(matrix);
  return true;
}

// Writers of one value.

ordered_json WriteValue(bool value) { return value; }
ordered_json WriteValue(std::int32_t value) { return value; }
ordered_json WriteValue(const std::string& value) { return value; }
ordered_json WriteValue(LevelType value) { return std::string(LevelTypeName(value)); }

// A float as the shortest decimal that reads back as the same float (0.15, not 0.15000000596),
// and a whole one without a fraction (60, not 60.0).
ordered_json WriteValue(float value) {
  // The bound keeps the cast to a 64-bit integer within range. Larger whole values take the
  // decimal path below.
  if (value == std::trunc(value) && std::fabs(value) < 1e9f) return static_cast<std::int64_t>(value);
  char text[32];
  // The shortest digits are found for the float and then read back as a double, which the JSON
  // library prints as the same short decimal. Handing the float over directly would carry its
  // rounding error into the text. to_chars writes no closing zero, so result.ptr marks where the
  // digits end.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::strtod(std::string(text, result.ptr).c_str(), nullptr);
}

// The overload for each entry is chosen by its type, so a list of a new type needs a WriteValue
// for that type only.
template <class T>
ordered_json WriteValue(const std::vector<T>& values) {
  ordered_json list = ordered_json::array();
  for (const T& value : values) list.push_back(WriteValue(value));
  return list;
}

// The outer loop runs over rows and the inner one over columns, the mirror of the matrix reader,
// so a written matrix reads back with x and y unswapped.
ordered_json WriteValue(const LettersMatrix& matrix) {
  ordered_json rows = ordered_json::array();
  for (int y = 0; y < matrix.Rows(); ++y) {
    ordered_json row = ordered_json::array();
    for (int x = 0; x < matrix.Columns(); ++x) row.push_back(matrix(x, y));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The editor's layout aid is kept as the JSON it was written as.
bool ReadLayoutAid(const json& value, Level& level, std::string&) {
  // A null turns into empty text, which WriteLayoutAid turns back into null. `json` keeps object
  // keys sorted, so the stored text has them in alphabetical order rather than in the order of the
  // source.
  level.data = value.is_null() ? std::string() : value.dump();
  return true;
}
ordered_json WriteLayoutAid(const Level& level) {
  return level.data.empty() ? ordered_json() : ordered_json::parse(level.data, nullptr, false);
}

// Adds one rule to the plain list reader: no word may be empty. The words are checked before they
// are moved into the level, so a refused list leaves level.words as it was.
bool ReadWords(const json& value, Level& level, std::string& error) {
  std::vector<std::string> words;
  if (!ReadValue(value, words, error)) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].empty()) {
      error = "entry " + std::to_string(i + 1) + " is empty";
      return false;
    }
  }
  level.words = std::move(words);
  return true;
}
ordered_json WriteWords(const Level& level) { return WriteValue(level.words); }

// Decides which form carries a field. FormatLevelSource leaves out WorkingState, while LevelRecord
// and LevelFromRecord deal with Game alone. ParseLevelSource accepts all three.
enum class FieldUse {
  // The game reads it: it goes into bundle records.
  Game,
  // Authoring only.
  Editor,
  // Working state the editor operations recompute: accepted in a source, never written to one.
  WorkingState,
};

// One row of the table that links a JSON key to a member of Level. `read` must set `error` when it
// returns false, because ReadField builds its message from it.
struct Field {
  std::string_view name;
  FieldUse use;
  bool (*read)(const json& value, Level& level, std::string& error);
  ordered_json (*write)(const Level& level);
};

// The member pointer is a template argument, so each member gets its own plain function that fits
// the pointers in Field. The member's type picks the ReadValue overload; a member of a new type
// therefore needs a ReadValue and a WriteValue first.
template <auto Member>
bool ReadMember(const json& value, Level& level, std::string& error) {
  return ReadValue(value, level.*Member, error);
}
template <auto Member>
ordered_json WriteMember(const Level& level) {
  return WriteValue(level.*Member);
}

// The JSON key is the member's own name turned into text, so renaming a member of Level also
// changes the file format.
#define LEVEL_FIELD(member, use) \
  Field { #member, FieldUse::use, &ReadMember<&Level::member>, &WriteMember<&Level::member> }

// Every field of the level, in declaration order.
const Field kFields[] = {
    LEVEL_FIELD(levelType, Game),
    LEVEL_FIELD(levelImage, Game),
    LEVEL_FIELD(isEnglish, Game),
    LEVEL_FIELD(levelDifficulity, Game),
    LEVEL_FIELD(isGoldLevel, Game),
    LEVEL_FIELD(readonly_words, WorkingState),
    LEVEL_FIELD(readonly_chars, WorkingState),
    Field{"words", FieldUse::Game, &ReadWords, &WriteWords},
    Field{"data", FieldUse::Editor, &ReadLayoutAid, &WriteLayoutAid},
    LEVEL_FIELD(lettersMatrix, Game),
    LEVEL_FIELD(hebLetters, Editor),
    LEVEL_FIELD(enLetters, Editor),
    LEVEL_FIELD(tempHebLetters, WorkingState),
    LEVEL_FIELD(lettersNumTemplate, Editor),
    LEVEL_FIELD(imagePresaveAspect, Game),
    LEVEL_FIELD(wordsearchBlackImages, Game),
    LEVEL_FIELD(timeLimit, Game),
    LEVEL_FIELD(currInd, WorkingState),
    LEVEL_FIELD(currWord, WorkingState),
    LEVEL_FIELD(foundWords, WorkingState),
    LEVEL_FIELD(imageMargin, Game),
    LEVEL_FIELD(customBoardColor, Game),
    LEVEL_FIELD(isDailyLevel, Game),
    LEVEL_FIELD(isVIP, Game),
    LEVEL_FIELD(wordsearchImages, Game),
    LEVEL_FIELD(wordMeanings, Game),
};

#undef LEVEL_FIELD

// Null means the key is not in the table. ParseLevelSource treats that as an error, while
// LevelFromRecord skips the key. "name" is not in the table and is handled by the callers.
const Field* FindField(std::string_view name) {
  for (const Field& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// Fields a source always shows, even at their defaults.
bool IsAlwaysWritten(std::string_view name) {
  return name == "levelType" || name == "words" || name == "lettersMatrix";
}

// Counts the single-letter insertions, deletions and replacements that turn one name into the
// other, ignoring case: "word" and "words" are 1 apart, "leveltype" and "levelType" 0. A single
// row of the usual table is enough, as each line needs only the one before it.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous line's value one column to the left, which the update of `row` would
    // otherwise have overwritten.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      // At this point row[j] still belongs to the previous line and row[j - 1] already to this
      // one. The three choices are dropping a letter of `a`, adding one of `b`, or pairing the two
      // letters, which is free when they match.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string UnknownFieldError(const std::string& key) {
  std::string error = "unknown field \"" + key + "\"";
  // The search starts from "name" because it is a valid key that the table does not list. Only a
  // strictly smaller distance replaces the candidate, so the earlier field wins a tie.
  std::string_view closest = "name";
  for (const Field& field : kFields) {
    if (EditDistance(key, field.name) < EditDistance(key, closest)) closest = field.name;
  }
  // Beyond three edits the nearest name is more likely unrelated, so no suggestion is made. A key
  // such as "wordz" is one edit from "words" and gets one.
  if (EditDistance(key, closest) <= 3) error += " (did you mean \"" + std::string(closest) + "\"?)";
  return error;
}

// The leading # is optional, but exactly six hex digits must follow: "183241" passes and "#fff"
// does not. The lambda takes unsigned char because isxdigit is undefined for negative values,
// which bytes of non-ASCII text can be.
bool IsHexColour(const std::string& text) {
  const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  return digits.size() == 6 && std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Rules that hold for a level in either form.
bool CheckLevelRules(const Level& level, std::string& error) {
  if (!level.customBoardColor.empty() && !IsHexColour(level.customBoardColor)) {
    error = "field \"customBoardColor\": must be a colour such as \"#183241\", not \"" + level.customBoardColor + "\"";
    return false;
  }
  // Pictures may be fewer than the words, but meanings must be absent or complete. With 5 words, 0
  // to 5 pictures are allowed, and either 0 or 5 meanings.
  if (level.wordsearchImages.size() > level.words.size()) {
    error = "field \"wordsearchImages\": " + std::to_string(level.wordsearchImages.size()) +
            " pictures for " + std::to_string(level.words.size()) + " words (at most one picture per word)";
    return false;
  }
  if (!level.wordMeanings.empty() && level.wordMeanings.size() != level.words.size()) {
    error = "field \"wordMeanings\": " + std::to_string(level.wordMeanings.size()) + " meanings for " +
            std::to_string(level.words.size()) + " words (one meaning per word, in the order of \"words\")";
    return false;
  }
  return true;
}

bool ReadField(const Field& field, const json& value, Level& level, std::string& error) {
  if (field.read(value, level, error)) return true;
  error = "field \"" + std::string(field.name) + "\": " + error;
  return false;
}

// Accepts a file name, an object with one emoji or card text, or nothing at all. Null and an empty
// text both mean no picture.
bool ReadPicture(const json& value, PictureSource& picture, std::string& error) {
  if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) {
    picture = {};
    return true;
  }
  if (value.is_string()) {
    const std::string file = value.get<std::string>();
    // An absolute path would hold only on the machine where the level was written.
    if (std::filesystem::path(file).is_absolute()) {
      error = "picture file \"" + file + "\" must be relative to the level file";
      return false;
    }
    picture = {PictureSource::Kind::File, file};
    return true;
  }
  // The order of the tests matters: begin() is used only once the object is known to have exactly
  // one entry, which must then be the emoji or the card. An object with both keys, or with any
  // other key added, is refused.
  const bool isDescription = value.is_object() && value.size() == 1 &&
                             (value.contains("emoji") || value.contains("card")) && value.begin()->is_string() &&
                             !value.begin()->get_ref<const std::string&>().empty();
  if (!isDescription) {
    error = "a picture is a file name, {\"emoji\": \"...\"} or {\"card\": \"...\"}, not " + value.dump();
    return false;
  }
  const bool isEmoji = value.contains("emoji");
  picture = {isEmoji ? PictureSource::Kind::Emoji : PictureSource::Kind::Card, value.begin()->get<std::string>()};
  return true;
}

// The inverse of ReadPicture: what it writes for each kind reads back as the same kind and text.
// The doubled braces build an object from one key and value pair.
ordered_json WritePicture(const PictureSource& picture) {
  switch (picture.kind) {
    case PictureSource::Kind::None: return "";
    case PictureSource::Kind::File: return picture.text;
    case PictureSource::Kind::Emoji: return ordered_json{{"emoji", picture.text}};
    case PictureSource::Kind::Card: return ordered_json{{"card", picture.text}};
  }
  return "";
}

bool ReadSourcePictures(const json& source, LevelSource& out, std::string& error) {
  if (source.contains("levelImage") && !ReadPicture(source["levelImage"], out.levelImage, error)) {
    error = "field \"levelImage\": " + error;
    return false;
  }
  if (source.contains("wordsearchImages")) {
    const json& list = source["wordsearchImages"];
    if (!list.is_array()) {
      error = "field \"wordsearchImages\": must be a list of pictures";
      return false;
    }
    // Each picture is read into a fresh PictureSource and added in order, because pictures are
    // matched with words by position.
    for (std::size_t i = 0; i < list.size(); ++i) {
      PictureSource picture;
      if (!ReadPicture(list[i], picture, error)) {
        error = "field \"wordsearchImages\": entry " + std::to_string(i + 1) + ": " + error;
        return false;
      }
      out.wordsearchImages.push_back(std::move(picture));
    }
  }
  // The level itself holds plain names, while `out` keeps the full descriptions that
  // FormatLevelSource writes back. The names must be in place before CheckLevelRules, which counts
  // level.wordsearchImages against the words.
  out.level.levelImage = PictureDisplayName(out.levelImage);
  out.level.wordsearchImages.clear();
  for (const PictureSource& picture : out.wordsearchImages) {
    out.level.wordsearchImages.push_back(PictureDisplayName(picture));
  }
  return true;
}

// One JSON value on one line, with a space after each comma and colon.
std::string InlineJson(const ordered_json& value) {
  if (!value.is_array() && !value.is_object()) return value.dump();
  std::string text = value.is_array() ? "[" : "{";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) text += ", ";
    first = false;
    // The key goes through dump as well, so quotes and backslashes inside it are escaped.
    if (value.is_object()) text += ordered_json(it.key()).dump() + ": ";
    text += InlineJson(*it);
  }
  return text + (value.is_array() ? "]" : "}");
}

// Puts each row of letters on its own line, so the grid in the file looks like the board. The
// indents fit the two-space level that FormatLevelSource uses for its fields.
std::string MatrixJson(const ordered_json& rows) {
  if (rows.empty()) return "[]";
  std::string text = "[";
  for (std::size_t y = 0; y < rows.size(); ++y) text += (y == 0 ? "\n    " : ",\n    ") + InlineJson(rows[y]);
  return text + "\n  ]";
}

// Nesting far deeper than any level needs would exhaust the stack of the code that walks it.
constexpr int kMaxNestingDepth = 64;

// The deepest nesting of lists and objects in a JSON text (brackets inside strings do not count).
int NestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and the brackets after it are not counted. For [{"a": "]"}] the result is 2.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // The text has not been parsed yet, so the count may drop below zero on stray closing
      // brackets. Refusing such text is left to the parser.
      --depth;
    }
  }
  return deepest;
}

// "[json.exception.parse_error.101] parse error at line 1..." without its leading tag.
std::string WithoutExceptionTag(std::string_view what) {
  if (!what.empty() && what.front() == '[') {
    const auto end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return std::string(what);
}

}  // namespace

// One text for each picture, with a prefix that tells an emoji or a card from a file name. It
// fills the picture fields of Level; sources are written from the PictureSource instead.
std::string PictureDisplayName(const PictureSource& picture) {
  switch (picture.kind) {
    case PictureSource::Kind::None: return {};
    case PictureSource::Kind::File: return picture.text;
    case PictureSource::Kind::Emoji: return "emoji:" + picture.text;
    case PictureSource::Kind::Card: return "card:" + picture.text;
  }
  return {};
}

std::optional<LevelSource> ParseLevelSource(std::string_view text, const std::string& defaultName, std::string& error) {
  // Checked on the raw text before parsing, so that no deeply nested value is built for the
  // recursive code, such as InlineJson, to walk.
  if (NestingDepth(text) > kMaxNestingDepth) {
    error = "lists and objects nest more than " + std::to_string(kMaxNestingDepth) + " deep (a level file needs three or four)";
    return std::nullopt;
  }
  json source;
  try {
    source = json::parse(text);
  } catch (const json::exception& parseError) {
    error = std::string("not valid JSON: ") + WithoutExceptionTag(parseError.what());
    return std::nullopt;
  }
  if (!source.is_object()) {
    error = "a level is a JSON object";
    return std::nullopt;
  }
  LevelSource out;
  // The default holds unless the source has its own "name", which the loop below then puts in its
  // place.
  out.level.name = defaultName;
  // `json` hands out its keys in alphabetical order, so with several faults the one reported is
  // the first by key, not by place in the file.
  for (const auto& [key, value] : source.items()) {
    if (key == "name") {
      if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        error = "field \"name\": must be a text that is not empty";
        return std::nullopt;
      }
      out.level.name = value.get<std::string>();
      continue;
    }
    const Field* field = FindField(key);
    if (field == nullptr) {
      error = UnknownFieldError(key);
      return std::nullopt;
    }
    // Left for ReadSourcePictures: the table's readers accept only plain texts here and would
    // refuse an emoji or card object.
    if (key == "levelImage" || key == "wordsearchImages") continue;
    if (!ReadField(*field, value, out.level, error)) return std::nullopt;
  }
  // Must come after the loop, because a rule may compare fields that arrive in any order, such as
  // the meanings with the words. Pictures are read first, since the rules count them too.
  if (!ReadSourcePictures(source, out, error) || !CheckLevelRules(out.level, error)) return std::nullopt;
  return out;
}

std::optional<LevelSource> ReadLevelSource(const std::filesystem::path& file, std::string& error) {
  std::optional<std::string> text = ReadTextFile(file, error);
  // The file name without its extension is the default name, so owl.json holds the level "owl"
  // unless it says otherwise. A file that cannot be read and one that cannot be parsed both end in
  // the message below, led by the path.
  std::optional<LevelSource> source = text ? ParseLevelSource(*text, file.stem().string(), error) : std::nullopt;
  if (!source) error = file.string() + ": " + error;
  return source;
}

// Writes the fields in table order and leaves out those still at their defaults, which parsing
// fills in again. The entries are collected first so that the commas can be placed knowing which
// one comes first.
std::string FormatLevelSource(const LevelSource& source, const std::string& defaultName) {
  const Level& level = source.level;
  const Level defaults;
  std::vector<std::pair<std::string_view, std::string>> entries;
  // A name equal to the default is left out, because parsing restores it from the file name.
  // Renaming such a file therefore renames the level.
  if (!level.name.empty() && level.name != defaultName) entries.emplace_back("name", InlineJson(level.name));
  for (const Field& field : kFields) {
    if (field.name == "levelImage") {
      // Taken from the source's own description and not from level.levelImage, whose display name
      // would read back as a file name.
      if (source.levelImage.kind != PictureSource::Kind::None) {
        entries.emplace_back(field.name, InlineJson(WritePicture(source.levelImage)));
      }
    } else if (field.name == "wordsearchImages") {
      if (!source.wordsearchImages.empty()) {
        ordered_json pictures = ordered_json::array();
        for (const PictureSource& picture : source.wordsearchImages) pictures.push_back(WritePicture(picture));
        entries.emplace_back(field.name, InlineJson(pictures));
      }
    } else if (field.use != FieldUse::WorkingState) {
      const ordered_json value = field.write(level);
      // Defaults are compared as written JSON, so no comparison per type is needed. Changing a
      // default in Level changes what existing sources that omit the field mean.
      if (!IsAlwaysWritten(field.name) && value == field.write(defaults)) continue;
      entries.emplace_back(field.name, field.name == "lettersMatrix" ? MatrixJson(value) : InlineJson(value));
    }
  }
  std::string text = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += (i == 0 ? "\n  \"" : ",\n  \"") + std::string(entries[i].first) + "\": " + entries[i].second;
  }
  return text + "\n}\n";
}

bool WriteLevelSource(const std::filesystem::path& file, const LevelSource& source, std::string& error) {
  // Passes the same default name that ReadLevelSource derives from the file, without which a name
  // left out here would come back different.
  return WriteFileAtomically(file, FormatLevelSource(source, file.stem().string()), error);
}

// Unlike a source, a record carries every Game field even at its default. The name and the card
// text are not in the table and are added by hand, the card text only when there is one.
ordered_json LevelRecord(const Level& level) {
  ordered_json record = ordered_json::object();
  record["name"] = level.name;
  for (const Field& field : kFields) {
    if (field.use == FieldUse::Game) record[std::string(field.name)] = field.write(level);
  }
  if (!level.cardText.empty()) record["cardText"] = level.cardText;
  return record;
}

// Reads into a separate level and moves it out at the end, so `level` is unchanged on failure.
// Fields missing from the record keep the defaults of Level, not the values `level` held before.
bool LevelFromRecord(const json& record, Level& level, std::string& error) {
  if (!record.is_object()) {
    error = "a level record is a JSON object";
    return false;
  }
  Level read;
  for (const auto& [key, value] : record.items()) {
    if (key == "name" || key == "cardText") {
      if (!ReadValue(value, key == "name" ? read.name : read.cardText, error)) {
        error = "field \"" + key + "\": " + error;
        return false;
      }
      continue;
    }
    const Field* field = FindField(key);
    // Unknown keys and editor fields are passed over here, while ParseLevelSource reports an
    // unknown key as an error. A record with additional fields therefore still loads.
    if (field == nullptr || field->use != FieldUse::Game) continue;
    if (!ReadField(*field, value, read, error)) return false;
  }
  if (!CheckLevelRules(read, error)) return false;
  level = std::move(read);
  return true;
}

}  // namespace lex
