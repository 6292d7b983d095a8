// The catalogue at run time: downloading the level bundle and keeping it by version, damaged and
// failed downloads, the level lookups, and the found-words record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/common_data.h"
#include "backend/database_manager.h"
#include "platform/connectivity.h"
#include "player/db_user.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "platform/web_requests.h"
#include "puzzle/board_pending.h"
#include "puzzle/level_bundle.h"
#include "puzzle/level_controller.h"
#include "puzzle/level_db.h"
#include "support/game_runtime.h"
#include "support/temp_content.h"

using namespace lex;

namespace {

// Tests reach the installed instance through platform::Connectivity::Get() and flip `connected` to
// go offline.
class OnlineConnectivity : public platform::ConnectivityMonitor {
 public:
  bool IsConnected() const override { return connected; }
  bool connected = true;
};

// The backend: the remote configuration names `version`; the file storage answers every other
// request with `response` and remembers the addresses asked for.
class FakeStorage : public platform::WebRequests {
 public:
  // Configuration requests are answered at once, even while answers are held, and leave no trace
  // in `addresses`, so the counts in the tests are counts of bundle requests alone.
  engine::Task<platform::HttpResponse> Send(platform::HttpRequest request) override {
    if (request.url.find("/v1/config") != std::string::npos) {
      // Version 7 gives {"bundle_version":"7"}; an empty one gives {}, so the key is absent rather
      // than blank.
      std::string entries = version.empty() ? "{}" : R"({"bundle_version":")" + version + "\"}";
      platform::HttpResponse config;
      config.status = 200;
      config.body = R"({"entries":)" + entries + "}";
      return engine::Task<platform::HttpResponse>::FromResult(config);
    }
    addresses.push_back(request.url);
    if (!holdAnswers) return engine::Task<platform::HttpResponse>::FromResult(response);
    held.emplace_back();
    return held.back().GetTask();
  }
  // Held requests get `response` as it stands at this call, not as it was when they were sent;
  // clearing the list keeps a later call from answering the same source twice.
  void AnswerHeld() {
    for (auto& answer : held) answer.SetResult(response);
    held.clear();
  }
  bool holdAnswers = false;
  std::string version;
  std::vector<engine::TaskSource<platform::HttpResponse>> held;
  std::unique_ptr<platform::EventStream> OpenEventStream(platform::HttpRequest, platform::StreamCallbacks) override {
    return nullptr;
  }
  platform::HttpResponse response;
  std::vector<std::string> addresses;
};

// The grid spells CAT whatever `words` holds; an empty list makes the wordless level that the
// catalogue leaves out.
Level MakeRecord(const std::string& name, std::vector<std::string> words, bool daily = false, bool vip = false) {
  Level level;
  level.name = name;
  level.levelType = LevelType::Riddle;
  level.words = std::move(words);
  level.lettersMatrix = LettersMatrix(3, 1);
  level.lettersMatrix(0, 0) = "C", level.lettersMatrix(1, 0) = "A", level.lettersMatrix(2, 0) = "T";
  level.isDailyLevel = daily;
  level.isVIP = vip;
  return level;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class BundleDownload : public testing::Test {
 protected:
  BundleDownload() {
    auto web = std::make_unique<FakeStorage>();
    // Ownership passes to platform::Web on the next line; this pointer stays for steering the fake
    // and must not be used once the destructor has installed nullptr.
    storage = web.get();
    platform::Web::Install(std::move(web));
    platform::Connectivity::Install(std::make_unique<OnlineConnectivity>());
    auto& settings = platform::Settings::Current();
    settings.Set("dataDir", folder.Path());
    settings.Set("debugMode", "false");
    // This language leads to networklevels1 in the address; "en" leads to networklevels2.
    settings.Set("language", "he");
    settings.Set("backendUrl", "http://127.0.0.1:8787");
    SetVersion("7");

    std::vector<unsigned char> picture;
    // A real image, since one test turns the packed picture into a sprite and asks for its size.
    std::string png = ReadBytes(std::filesystem::path(LEXICARTA_GENERATED_DIR) / "Images/UI/white.png");
    picture.assign(png.begin(), png.end());
    Level withPicture = MakeRecord("Level_1", {"CAT"});
    withPicture.levelImage = "pictures/white.png";
    // Of these five, Level_1 and Level_2 reach the map list, hence the count of 2 in the tests;
    // the daily, the VIP and the wordless level do not.
    std::vector<Level> levels = {withPicture, MakeRecord("Daily_1", {"CAT"}, true), MakeRecord("Empty", {}),
                                 MakeRecord("VIP_1", {"CAT"}, false, true), MakeRecord("Level_2", {"CAT"})};
    std::string error;
    std::filesystem::path file = std::filesystem::path(folder.Path()) / "packed";
    EXPECT_TRUE(WriteLevelBundle(file, levels, {{"pictures/white.png", picture}}, error)) << error;
    bundleBytes = ReadBytes(file);
    storage->response = {200, bundleBytes, {}, ""};
  }
  ~BundleDownload() override {
    // The services, the settings and the database state belong to the whole process, so they are
    // put back for the tests that follow.
    platform::Web::Install(nullptr);
    platform::Connectivity::Install(nullptr);
    auto& settings = platform::Settings::Current();
    for (const char* key : {"dataDir", "debugMode", "language", "backendUrl"}) settings.Set(key, "");
    DatabaseManager::ResetForTests();
  }

  // The fake reads it at the next configuration request, so it takes effect with the next Run.
  void SetVersion(const std::string& version) { storage->version = version; }

  // A fresh process: a new runtime and catalogue that fetch the remote values and run the
  // content step to its end.
  struct Run {
    // Owns the scene objects; `levels` points at a component in it and is good only as long as
    // this Run lives.
    testing_support::GameRuntime game;
    LevelController* levels = nullptr;
    Run() {
      DatabaseManager::ResetForTests();
      engine::SceneObject* managers = game.runtime.CreateObject("Managers");
      // The remote values are asked for before the content step starts, because that step needs
      // the bundle version.
      managers->AddComponent<DatabaseManager>()->RemoteConfigFetch();
      levels = managers->AddComponent<LevelController>();
      levels->StartCoroutine(levels->LoadBundleFromServerIE());
      // Stops at the first frame after which the step is done; ten frames at most, so a step that
      // never ends fails the checks instead of hanging the test.
      for (int frame = 0; frame < 10 && !levels->isDoneBundle; ++frame) game.Frames(1);
    }
  };

  std::vector<std::filesystem::path> Cached() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With an error code a missing folder gives an empty list instead of an exception. The order
    // of entries is unspecified, so compare only lists of one or none.
    for (const auto& entry : std::filesystem::directory_iterator(LevelController::CacheFolder(), error))
      files.push_back(entry.path().filename());
    return files;
  }

  testing_support::TempContent folder;
  FakeStorage* storage = nullptr;
  std::string bundleBytes;
};

}  // namespace

TEST_F(BundleDownload, DownloadsOnceSortsTheLevelsAndReadsTheSameVersionFromTheDataFolder) {
  {
    Run run;
    ASSERT_TRUE(run.levels->isDoneBundle);
    EXPECT_TRUE(run.levels->alreadyLoadedBundle);
    ASSERT_EQ(storage->addresses.size(), 1u);
    EXPECT_EQ(storage->addresses[0], "http://127.0.0.1:8787/v0/b/lexicarta/o/AssetBundles%2Fnetworklevels1_android?alt=media");
    ASSERT_EQ(run.levels->GetLevelsCount(), 2);  // the wordless level is left out
    EXPECT_EQ(run.levels->levels[1]->name, "Level_2");
    EXPECT_EQ(run.levels->dailyLevels.size(), 1u);
    EXPECT_EQ(run.levels->vipLevels.size(), 1u);
    engine::Sprite picture = run.levels->GetLevelPicture("pictures/white.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->pixelSize.x, 0);
    // A second start of the content step in the same process changes nothing.
    run.levels->StartCoroutine(run.levels->LoadBundleFromServerIE());
    run.game.Frames(2);
    EXPECT_EQ(run.levels->GetLevelsCount(), 2);
  }
  {
    Run sameVersion;
    // The count stays at 1, so these levels came from the kept file.
    EXPECT_EQ(storage->addresses.size(), 1u);
    EXPECT_EQ(sameVersion.levels->GetLevelsCount(), 2);
  }
  SetVersion("8");
  {
    Run newVersion;
    EXPECT_EQ(storage->addresses.size(), 2u);
    EXPECT_EQ(newVersion.levels->GetLevelsCount(), 2);
  }
  // The file for version 7 is gone: a new version takes the place of the old one.
  EXPECT_EQ(Cached(), std::vector<std::filesystem::path>{"networklevels1_android.8"});
}

TEST_F(BundleDownload, ASecondStartWhileTheDownloadRunsAddsTheLevelsOnlyOnce) {
  testing_support::GameRuntime game;
  DatabaseManager::ResetForTests();
  engine::SceneObject* managers = game.runtime.CreateObject("Managers");
  managers->AddComponent<DatabaseManager>()->RemoteConfigFetch();
  auto* levels = managers->AddComponent<LevelController>();
  // Held answers keep the download open across frames; the configuration is still answered, so the
  // version is known.
  storage->holdAnswers = true;
  levels->StartCoroutine(levels->LoadBundleFromServerIE());
  game.Frames(2);
  // By now the first start has sent its request. The second must neither send another nor add the
  // levels again: one address and 2 levels, not 4.
  levels->StartCoroutine(levels->LoadBundleFromServerIE());
  game.Frames(2);
  storage->AnswerHeld();
  game.Frames(3);
  EXPECT_TRUE(levels->isDoneBundle);
  EXPECT_EQ(storage->addresses.size(), 1u);
  EXPECT_EQ(levels->GetLevelsCount(), 2);
}

TEST_F(BundleDownload, FailedTruncatedOrDamagedDownloadsLeaveTheKeptBundleAndTheCatalogue) {
  { Run first; }
  struct Case {
    platform::HttpResponse response;
    const char* what;
  } cases[] = {{{500, "oops", {}, ""}, "server error"},
               {{0, "", {}, "connection refused"}, "network error"},
               {{200, bundleBytes.substr(0, bundleBytes.size() / 2), {}, ""}, "truncated"},
               {{200, std::string(bundleBytes.size(), 'x'), {}, ""}, "not a bundle"}};
  // Only version 7 is kept, so each case has to ask the storage; as a failure keeps nothing for
  // version 9, the next case asks again.
  SetVersion("9");
  for (const Case& c : cases) {
    storage->response = c.response;
    Run failed;
    // isDoneBundle says that the step has ended, alreadyLoadedBundle that a bundle was loaded; a
    // failed download sets just the first, and the levels of the kept version 7 are not loaded in
    // its place.
    EXPECT_TRUE(failed.levels->isDoneBundle) << c.what;
    EXPECT_FALSE(failed.levels->alreadyLoadedBundle) << c.what;
    EXPECT_EQ(failed.levels->GetLevelsCount(), 0) << c.what;
    EXPECT_EQ(Cached(), std::vector<std::filesystem::path>{"networklevels1_android.7"}) << c.what;
  }
}

TEST_F(BundleDownload, OfflineOrWithoutAVersionNothingLoadsAndDebugBuildsFetchTheirOwnBundleUncached) {
  SetVersion("");
  { Run noVersion; EXPECT_TRUE(noVersion.levels->isDoneBundle); }
  SetVersion("7");
  {
    platform::Connectivity::Install(std::make_unique<OnlineConnectivity>());
    static_cast<OnlineConnectivity&>(platform::Connectivity::Get()).connected = false;
    Run offline;
    EXPECT_TRUE(offline.levels->isDoneBundle);
    EXPECT_EQ(offline.levels->GetLevelsCount(), 0);
    static_cast<OnlineConnectivity&>(platform::Connectivity::Get()).connected = true;
  }
  // Covers both runs above: without a version, and offline, the file storage was not asked.
  EXPECT_TRUE(storage->addresses.empty());

  platform::Settings::Current().Set("debugMode", "true");
  platform::Settings::Current().Set("language", "en");
  { Run debug; EXPECT_EQ(debug.levels->GetLevelsCount(), 2); }
  ASSERT_EQ(storage->addresses.size(), 1u);
  EXPECT_NE(storage->addresses[0].find("AssetBundles%2Fnetworklevels2_android_debug?alt=media"), std::string::npos);
  // Neither earlier run stored a file, so an empty folder here shows that the debug bundle is not
  // kept.
  EXPECT_TRUE(Cached().empty());
}

TEST(LevelLookup, PlayerLevelsAndTheNextLevelAtTheEndOfTheMap) {
  testing_support::GameRuntime game;
  auto* levels = game.runtime.CreateObject("Managers")->AddComponent<LevelController>();
  for (int i = 0; i < 3; ++i) levels->levels.push_back(std::make_shared<Level>(MakeRecord("L" + std::to_string(i), {"A"})));
  levels->dailyLevels.push_back(std::make_shared<Level>(MakeRecord("D", {"A"}, true)));
  CommonData::dbUser = nullptr;
  EXPECT_EQ(LevelController::GetLevel(), 1);  // before sign-in
  // -1 stands for the player's own level, and with nobody signed in there is none; an index given
  // outright needs no player.
  EXPECT_EQ(levels->GetLevelSO(-1, false), nullptr);
  EXPECT_EQ(levels->GetLevelSO(1)->name, "L1");
  CommonData::dbUser = std::make_shared<DBUser>("tester");
  CommonData::dbUser->SetCurrentLevel(2);
  // The stored level counts from 0 and GetLevel from 1: stored 2 gives 3, while the lookup uses
  // index 2 and finds L2.
  EXPECT_EQ(LevelController::GetLevel(), 3);
  EXPECT_EQ(levels->GetLevelSO(-1, false)->name, "L2");
  EXPECT_EQ(levels->GetLevelSO(-1, true), nullptr);  // on the last map level
  EXPECT_EQ(levels->GetDailyLevelSO()->name, "D");
  // The list holds one daily level, so number 1 is past its end.
  CommonData::dbUser->SetDailyLevelNum(1);
  EXPECT_EQ(levels->GetDailyLevelSO(), nullptr);
  EXPECT_EQ(levels->GetVIPLevelSO(), nullptr);
  CommonData::dbUser = nullptr;
}

TEST(FoundWords, AWordInsideAStoredWordCountsAsFoundAndANewLevelStartsItsRecord) {
  platform::Prefs::Install(std::make_unique<platform::MemoryPrefsStore>());
  EXPECT_FALSE(LevelDB::IsWordExists(5, "CATS"));  // the first call creates the record
  EXPECT_TRUE(LevelDB::IsLevelExist(5));
  EXPECT_TRUE(LevelDB::IsWordExists(5, "CAT"));  // part of CATS: found, nothing stored
  EXPECT_EQ(LevelDB::GetLevelPrefs(5)->words, "CATS");
  // A word that is not found is added after a comma, so asking is also what records it: the same
  // question put twice gets false, then true.
  EXPECT_FALSE(LevelDB::IsWordExists(5, "DOG"));
  EXPECT_EQ(LevelDB::GetLevelPrefs(5)->words, "CATS,DOG");
  EXPECT_EQ(platform::Prefs::Get().Get("Level_5"), R"({"level":5,"words":"CATS,DOG"})");  // the stored form
  EXPECT_FALSE(LevelDB::IsLevelExist(6));
  platform::Prefs::Get().Write("Level_6", "not json");
  EXPECT_FALSE(LevelDB::IsWordExists(6, "CAT"));  // an unreadable record starts afresh
  EXPECT_EQ(LevelDB::GetLevelPrefs(6)->words, "CAT");
  platform::Prefs::Install(nullptr);
}
