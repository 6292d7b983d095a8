/*
 * Loads the language files into memory and answers text lookups for the current language through a
 * hash index. Awake picks the language from the settings, then LoadLanguages parses the files in
 * order and builds the index. The index is a cache: GetText first compares it with the current
 * language and the loaded entries and rebuilds it when they differ.
 */
#include "ui/localization_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/log.h"
#include "engine/resources.h"
#include "platform/settings.h"
#include "platform/xml_reader.h"

namespace lex {

namespace {

constexpr const char* kTag = "localization";

// The casts matter: isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// from_chars takes neither leading spaces nor a plus sign, so both are removed first. The whole
// text must be used up: " +12 " gives 12, while "12a", an empty text or a number too large for int
// fails.
bool ParseInt32(std::string_view text, int& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

void LocalizationManager::Awake() {
  // A duplicate is on its way out and must not load the files again.
  if (!RegisterInstance(this)) return;
  std::string edition = platform::Settings::Current().String("language");
  if (!edition.empty()) {
    // Zero means an unknown edition; the language set beforehand then stays.
    if (int id = LanguageIdOfEdition(edition)) currentLanguageID = id;
    else engine::LogWarning(kTag, "unknown edition \"" + edition + "\" in the setting \"language\"; keeping language " +
                                      std::to_string(currentLanguageID));
  }
  LoadLanguages();
}

int LocalizationManager::LanguageIdOfEdition(std::string_view edition) {
  // These numbers must match the "ID" attributes of the language files, because lookups compare
  // the two.
  if (edition == "he") return 1;
  if (edition == "en") return 2;
  return 0;
}

void LocalizationManager::LoadLanguages() {
  engine::Runtime* runtime = engine::Runtime::Current();
  for (const std::string& file : languageFiles) {
    // Without a runtime the file counts as missing.
    std::optional<std::string> text = runtime ? runtime->Assets().ReadText(file) : std::nullopt;
    std::string error = "the file is missing";
    Language language;
    // The error starts out as the missing-file message, and ParseLanguage replaces it when the
    // file was read but rejected.
    if (!text || !ParseLanguage(*text, language, &error)) {
      engine::LogError(kTag, file + ": " + error + "; it and the language files after it are not loaded");
      // Loading stops at the first bad file; languages loaded before it remain usable.
      break;
    }
    languages.push_back(std::move(language));
  }
  RebuildIndex();
}

// Works on a local Language and moves it to the output at the end, so a failure leaves the output
// untouched. The error pointer may be null.
bool LocalizationManager::ParseLanguage(std::string_view xml, Language& out, std::string* error) {
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  platform::XmlDocument document = platform::ParseXml(xml);
  if (!document.ok) return fail("does not parse: " + document.error);
  const platform::XmlElement& root = document.root;
  if (root.name != "Language") return fail("the root element is <" + root.name + ">, not <Language>");
  std::optional<std::string> id = root.Attribute("ID");
  if (!id) return fail("the root has no \"ID\"");
  Language language;
  if (!ParseInt32(*id, language.languageID)) return fail("\"ID\" is not an integer: \"" + *id + "\"");
  std::optional<std::string> lang = root.Attribute("LANG");
  if (!lang) return fail("the root has no \"LANG\"");
  language.languageString = *lang;
  // Only "ltr", in any case and with spaces around it, clears the flag; a missing attribute leaves
  // the default of Language.
  if (std::optional<std::string> dir = root.Attribute("DIR")) {
    std::string value = Lower(Trim(*dir));
    if (value == "ltr") language.isRightToLeft = false;
    else if (value != "rtl")
      engine::LogWarning(kTag, "\"DIR\" is \"" + *dir + "\", not rtl or ltr; reading " + language.languageString +
                                   " right to left");
  }
  language.textKeyValueList.reserve(root.children.size());
  for (size_t i = 0; i < root.children.size(); ++i) {
    // The element's name is not checked, just its "key". One entry without a key rejects the whole
    // file, and the message counts entries from 1.
    const platform::XmlElement& entry = root.children[i];
    std::optional<std::string> key = entry.Attribute("key");
    if (!key) return fail("entry " + std::to_string(i + 1) + " (<" + entry.name + ">) has no \"key\"");
    language.textKeyValueList.push_back({std::move(*key), entry.text});
  }
  out = std::move(language);
  return true;
}

std::string LocalizationManager::GetText(const std::string& key) const {
  EnsureIndex();
  auto it = index_.find(key);
  // An unknown key gives the fixed placeholder text rather than an error.
  return it == index_.end() ? UNDEFINED_TEXT : it->second;
}

bool LocalizationManager::IsRTL() const {
  for (const Language& language : languages)
    if (language.languageID == currentLanguageID) return language.isRightToLeft;
  // Reached when the current language is not among those loaded.
  return true;
}

void LocalizationManager::RebuildIndex() const {
  index_.clear();
  for (const Language& language : languages) {
    if (language.languageID != currentLanguageID) continue;
    // try_emplace keeps the first value of a repeated key, even when two loaded languages share
    // the same ID.
    for (const TextKeyValue& entry : language.textKeyValueList) index_.try_emplace(entry.key, entry.value);
  }
  // Records what the index was built from, for EnsureIndex to compare.
  indexedLanguageID_ = currentLanguageID;
  indexedLanguages_ = languages.size();
  indexedEntries_ = EntryCount();
  indexed_ = true;
}

size_t LocalizationManager::EntryCount() const {
  size_t count = 0;
  for (const Language& language : languages) count += language.textKeyValueList.size();
  return count;
}

// Notices a switched language and added or removed languages or entries. It compares counts and
// not texts, so a value edited in place does not trigger a rebuild.
void LocalizationManager::EnsureIndex() const {
  if (!indexed_ || indexedLanguageID_ != currentLanguageID || indexedLanguages_ != languages.size() ||
      indexedEntries_ != EntryCount())
    RebuildIndex();
}

}  // namespace lex
