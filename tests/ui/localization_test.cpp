// The language table: loading the files (and refusing bad ones), lookups against the walk they
// stand for, the declared direction, the edition setting, and the scene's static texts.
#include <cstdlib>
#include <random>

#include "engine/ui/text.h"
#include "support/temp_content.h"
#include "ui/localization_manager.h"
#include "ui/localization_ui_text.h"
#include "ui/text_utils.h"
#include "ui_fixture.h"

using namespace lex;

namespace {

// The root tag is passed in as written, so a case can drop or spoil an attribute. The closing tag
// is fixed as </Language>, which means a root of any other name has to be written out whole by the
// test.
std::string LanguageFile(const std::string& root, const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + root + "\n" + entries + "\n</Language>\n";
}

// What GetText stands for: the walk over every language of the current ID, in file order.
std::string WalkLookup(const LocalizationManager& m, const std::string& key) {
  // Two files may carry the same ID, so a language without the key does not end the search: the
  // walk goes on to the next one with that ID. Within a file the earliest entry wins, and keys are
  // compared exactly, case included.
  for (const Language& language : m.languages) {
    if (language.languageID != m.currentLanguageID) continue;
    for (const TextKeyValue& entry : language.textKeyValueList)
      if (entry.key == key) return entry.value;
  }
  return "Undefined";
}

class LocalizationTest : public ui_testing::UiTest {
 protected:
  // Adding the temporary folder as an asset root is what lets the tests name their files by short
  // paths such as "t/first.xml".
  LocalizationTest() { game.runtime.Assets().AddRoot(content.Path()); }
  ~LocalizationTest() override { platform::Settings::Current().Set("language", ""); }

  testing_support::TempContent content;
};

TEST_F(LocalizationTest, LookupIsTheFirstMatchOverTheFilesOfTheCurrentLanguage) {
  // Key A stands twice in this file and again in t/more.xml, so the lookup has three candidates.
  // The two files share ID 1 but not their LANG, which shows that the ID alone joins them. The
  // <Entry> tag in t/more.xml is read just like <Text>.
  content.Write("t/first.xml", LanguageFile(R"(<Language ID="1" LANG="Hebrew">)",
                                            R"(<Text key="A">first</Text><Text key="A">second</Text><Text key="SPACE"> padded </Text>)"));
  content.Write("t/other.xml", LanguageFile(R"(<Language ID="2" LANG="English">)", R"(<Text key="ONLY_EN">en</Text>)"));
  content.Write("t/more.xml", LanguageFile(R"(<Language ID="1" LANG="Hebrew too">)",
                                           R"(<Text key="A">third</Text><Entry key="B">from the second file</Entry>)"));
  LocalizationManager manager;
  manager.languageFiles = {"t/first.xml", "t/other.xml", "t/more.xml"};
  manager.LoadLanguages();
  ASSERT_EQ(manager.languages.size(), 3u);

  // No ID has been set yet, so these rows rely on a new manager starting with language 1. ONLY_EN
  // exists only under ID 2 and is therefore undefined here, "a" does not match "A", and the spaces
  // around "padded" survive the loading.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"A", "first"}, {"B", "from the second file"}, {"SPACE", " padded "}, {"ONLY_EN", "Undefined"},
      {"a", "Undefined"}, {"", "Undefined"}};
  for (const auto& [key, value] : table) EXPECT_EQ(manager.GetText(key), value) << key;

  // Changing the ID is enough to switch languages; nothing is loaded again between the two sets of
  // lookups.
  manager.currentLanguageID = 2;
  EXPECT_EQ(manager.GetText("ONLY_EN"), "en");
  EXPECT_EQ(manager.GetText("A"), "Undefined");
}

TEST_F(LocalizationTest, IndexAnswersWhatTheWalkAnswers) {
  // The fixed seed gives the same tables on each run, so a failure can be repeated. Six files
  // share three IDs, so at least two files must have the same one. Each value is unique, for
  // instance entry 5 of file 2 is "v2005", so an answer taken from the wrong duplicate shows up.
  std::mt19937 random(42);
  LocalizationManager manager;
  for (int file = 0; file < 6; ++file) {
    Language language;
    language.languageID = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < 120; ++i)
      language.textKeyValueList.push_back({"K" + std::to_string(random() % 150), "v" + std::to_string(file * 1000 + i)});
    manager.languages.push_back(language);
  }
  // IDs 0 and 4 belong to no file, and K150 to K159 are never generated, so the comparison also
  // covers unknown languages and unknown keys.
  for (int id = 0; id <= 4; ++id) {
    manager.currentLanguageID = id;
    for (int k = 0; k < 160; ++k) {
      std::string key = "K" + std::to_string(k);
      ASSERT_EQ(manager.GetText(key), WalkLookup(manager, key)) << "id " << id << " " << key;
    }
  }
  // An entry added after the first lookups is seen.
  manager.currentLanguageID = manager.languages.front().languageID;
  // The entry goes straight into the public list, with no call that tells the manager about it. It
  // is put at the front of the first language with the current ID, so it comes before any other K1
  // in the walk, and GetText has to notice the change by itself.
  auto& entries = manager.languages.front().textKeyValueList;
  entries.insert(entries.begin(), TextKeyValue{"K1", "added first"});
  EXPECT_EQ(manager.GetText("K1"), "added first");
}

TEST_F(LocalizationTest, BadFileStopsTheLoadingThereWithOneLineNamingIt) {
  const std::string good = LanguageFile(R"(<Language ID="1" LANG="Hebrew">)", R"(<Text key="OK">fine</Text>)");
  const std::string after = LanguageFile(R"(<Language ID="1" LANG="Later">)", R"(<Text key="LATER">later</Text>)");
  struct Bad {
    std::string xml;
    std::string why;
  };
  // Each reason is a fragment expected in the logged line. 4294967296 is 2^32, one past the
  // largest unsigned 32-bit value, so it must be refused and not wrapped to 0. "entry 2" counts
  // from one: the first text has its key and the second lacks it.
  const std::vector<Bad> bad = {
      {"<Language ID=\"1\" LANG=\"x\"><Text key=\"A\">open", "does not parse"},
      {LanguageFile(R"(<Language LANG="x">)", ""), "no \"ID\""},
      {LanguageFile(R"(<Language ID="1">)", ""), "no \"LANG\""},
      {LanguageFile(R"(<Language ID="one" LANG="x">)", ""), "not an integer"},
      {LanguageFile(R"(<Language ID="4294967296" LANG="x">)", ""), "not an integer"},
      {LanguageFile(R"(<Language ID="1" LANG="x">)", R"(<Text key="A">a</Text><Text>no key</Text>)"), "entry 2"},
      {R"(<Lang ID="1" LANG="x"><Text key="A">a</Text></Lang>)", "not <Language>"},
  };
  content.Write("t/good.xml", good);
  content.Write("t/after.xml", after);
  for (size_t i = 0; i < bad.size(); ++i) {
    // The same path is rewritten for each case, so the loader has to read the file afresh each
    // time. The new manager and the cleared log keep one case from counting in the next.
    content.Write("t/bad.xml", bad[i].xml);
    logs.clear();
    LocalizationManager manager;
    manager.languageFiles = {"t/good.xml", "t/bad.xml", "t/after.xml"};
    manager.LoadLanguages();
    // One language means that the good file stays, the bad one adds nothing and the third is not
    // reached. LATER is declared under the same ID as OK, so it would be found if loading had gone
    // on past the bad file.
    EXPECT_EQ(manager.languages.size(), 1u) << bad[i].why;
    EXPECT_EQ(manager.GetText("OK"), "fine");
    EXPECT_EQ(manager.GetText("LATER"), "Undefined");
    ASSERT_EQ(logs.size(), 1u) << bad[i].why;
    EXPECT_NE(logs[0].find("t/bad.xml"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find(bad[i].why), std::string::npos) << logs[0];
  }
  // A missing file stops the loading as a bad one does: it comes first here, so even the good file
  // after it is not loaded.
  LocalizationManager missing;
  missing.languageFiles = {"t/none.xml", "t/good.xml"};
  missing.LoadLanguages();
  EXPECT_TRUE(missing.languages.empty());
  EXPECT_TRUE(Logged("t/none.xml: the file is missing"));
}

TEST_F(LocalizationTest, DirectionIsWhatTheCurrentLanguageDeclaresAndRightToLeftOtherwise) {
  struct Case {
    std::string dir;  // the attribute as written, or empty for none
    bool rtl;
    bool warns;
  };
  // The value is read without regard to case. A missing attribute quietly means right to left,
  // while an unknown value such as "up" means the same but logs a warning.
  const std::vector<Case> cases = {{"DIR=\"rtl\"", true, false}, {"DIR=\"ltr\"", false, false},
                                   {"DIR=\"LTR\"", false, false}, {"", true, false}, {"DIR=\"up\"", true, true}};
  for (const Case& c : cases) {
    logs.clear();
    Language language;
    ASSERT_TRUE(LocalizationManager::ParseLanguage(
        LanguageFile("<Language ID=\"7\" LANG=\"x\" " + c.dir + ">", ""), language, nullptr));
    EXPECT_EQ(language.isRightToLeft, c.rtl) << c.dir;
    EXPECT_EQ(!logs.empty(), c.warns) << c.dir;
  }
  LocalizationManager manager;
  manager.languages.push_back({"English", 2, false, {}});
  manager.currentLanguageID = 2;
  EXPECT_FALSE(manager.IsRTL());
  // With no language to ask, the manager falls back to right to left, although the only one loaded
  // is left to right.
  manager.currentLanguageID = 3;  // no file of that language
  EXPECT_TRUE(manager.IsRTL());
}

TEST(LocalizationEdition, TheEditionSettingChoosesTheLanguageOfTheRealFiles) {
  struct Case {
    std::string edition;
    int id;
    std::string continueText;
    bool rtl;
  };
  // An empty setting gives the same language as "he", so Hebrew is the default edition.
  const std::vector<Case> cases = {{"", 1, "המשך", true}, {"he", 1, "המשך", true}, {"en", 2, "Continue", false}};
  // A destructor does the resetting because a failed ASSERT returns from the test early, and the
  // setting must not stay changed for later tests.
  struct Restore {
    ~Restore() { platform::Settings::Current().Set("language", ""); }
  } restore;
  for (const Case& c : cases) {
    // The setting has to be in place before the prefab is instantiated, since the manager's
    // current language is checked straight afterwards. Each case builds its own runtime, so the
    // choice is made anew.
    platform::Settings::Current().Set("language", c.edition);
    testing_support::GameRuntime fresh;
    std::string error;
    auto prefab = fresh.runtime.Scenes().Loader().GetTemplate("ui/ui_services", &error);
    ASSERT_TRUE(prefab) << error;
    engine::Instantiate(prefab);
    LocalizationManager* manager = LocalizationManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->currentLanguageID, c.id) << c.edition;
    // Both languages are loaded whatever the edition; the setting only decides which one is
    // current.
    EXPECT_EQ(manager->languages.size(), 2u);
    EXPECT_EQ(TextUtils::GetLocalText("CONTINUE"), c.continueText);
    EXPECT_EQ(manager->IsRTL(), c.rtl);
    EXPECT_EQ(TextUtils::GetLocalText("FINISHED_STAGE").back(), ' ');  // values are verbatim
  }
}

TEST_F(LocalizationTest, SceneTextsAreLocalizedWhenTheyStart) {
  Make("ui/ui_services");
  struct Case {
    std::string key;
    std::string shown;
    std::string logged;
  };
  // The file uses ID 1, the current language here, and is loaded on top of the real ones: CONTINUE
  // is still found afterwards, so LoadLanguages adds to the list and does not replace it.
  content.Write("t/empty.xml", LanguageFile(R"(<Language ID="1" LANG="x">)", R"(<Text key="EMPTY"></Text>)"));
  LocalizationManager::Instance()->languageFiles = {"t/empty.xml"};
  LocalizationManager::Instance()->LoadLanguages();
  // A key with an empty value leaves the scene's text alone, whereas an empty key overwrites it
  // with "Undefined". Both are logged, and a normal lookup logs nothing.
  const std::vector<Case> cases = {{"CONTINUE", "המשך", ""},
                                   {"EMPTY", "as in the scene", "TEXT IS NULL OR EMPTY!"},
                                   {"", "Undefined", "COULDN'T FIND A KEY!"}};
  for (const Case& c : cases) {
    logs.clear();
    auto* object = game.runtime.CreateObject("label", nullptr, true);
    // The text and the key are both set before the first frame runs, because the component does
    // its lookup when it starts, during that frame.
    object->AddComponent<engine::Text>()->text = "as in the scene";
    object->AddComponent<LocalizationUIText>()->key = c.key;
    game.Frames(1);
    EXPECT_EQ(TextUtils::GetText(object), c.shown) << c.key;
    if (!c.logged.empty()) EXPECT_TRUE(Logged(c.logged)) << c.key;
    else EXPECT_TRUE(logs.empty()) << c.key;
  }
}

TEST(LanguageFiles, PassTheirChecker) {
  // The checker runs as a separate process and reports through its exit status, 0 meaning that the
  // files pass. It needs python3 on the path.
  std::string command = std::string("python3 ") + LEXICARTA_CONTENT_DIR + "/lang/check_languages.py";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
