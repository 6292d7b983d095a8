// The language table: every text the game shows is looked up by key in the current language,
// read from the XML language files when the manager wakes (format: docs/language-files.md).
//
// GetText answers what a walk over the languages of the current ID, in file order, would
// answer (the first entry with the key; "Undefined" when none has it), through an index.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/game_behaviour.h"

namespace lex {

struct TextKeyValue {
  std::string key;
  std::string value;
};

struct Language {
  std::string languageString;  // the file's "LANG"
  int languageID = 0;          // the file's "ID"
  bool isRightToLeft = true;   // the file's "DIR"; right to left when it declares none
  std::vector<TextKeyValue> textKeyValueList;
};

class LocalizationManager : public engine::ComponentOf<LocalizationManager, GameBehaviour>,
                            public SingleInstance<LocalizationManager> {
 public:
  static constexpr const char* UNDEFINED_TEXT = "Undefined";

  std::string KindName() const override { return "LocalizationManager"; }

  int currentLanguageID = 1;
  std::vector<std::string> languageFiles;  // content paths ("lang/hebrew.xml"), read in order
  // Filled once at start; the index follows changes of the language count, the entry count and
  // currentLanguageID. Call RebuildIndex after editing entries in place.
  std::vector<Language> languages;

  static LocalizationManager* Instance() { return instance.get(); }

  void Awake() override;

  // The edition setting "language" ("he", "en") as a language ID; 0 when unknown.
  static int LanguageIdOfEdition(std::string_view edition);
  // Reads `languageFiles` in order into `languages`. A bad file stops the loading there: it and
  // the files after it are not loaded (one log line names the file and what is wrong).
  void LoadLanguages();
  // One language file's text; false and `error` when the file is not a valid language file.
  static bool ParseLanguage(std::string_view xml, Language& out, std::string* error);

  std::string GetText(const std::string& key) const;
  // The declared direction of the current language (its first file); right to left when the
  // file declares none or no file has the current ID.
  bool IsRTL() const;
  void RebuildIndex() const;

 private:
  size_t EntryCount() const;
  void EnsureIndex() const;

  mutable std::unordered_map<std::string, std::string> index_;
  mutable int indexedLanguageID_ = -1;
  mutable size_t indexedLanguages_ = 0;
  mutable size_t indexedEntries_ = 0;
  mutable bool indexed_ = false;
};

}  // namespace lex
