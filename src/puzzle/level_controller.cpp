/*
 * Fetches the level bundle, answers level lookups and opens the board or the map. The loading step
 * waits for the remote configuration, takes the bundle from the cache folder or the network, and
 * hands it to the serializing step, which fills the inherited level lists and keeps the bundle
 * open for pictures. Lookups read those lists by index, so before loading ends they can come back
 * empty. isDoneBundle tells that a load attempt has ended, whether or not it brought levels;
 * alreadyLoadedBundle is set only once a bundle has opened.
 */
#include "puzzle/level_controller.h"

#include <charconv>
#include <system_error>

#include "ui/screen_controller.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "platform/connectivity.h"
#include "platform/settings.h"
#include "platform/sound_player.h"
#include "platform/web_requests.h"
#include "player/prices.h"
#include "puzzle/board_pending.h"
#include "puzzle/board_ui.h"
#include "puzzle/level_bundle.h"
#include "puzzle/player_progress.h"
#include "puzzle/text_file.h"
#include "social/social_dialogs.h"
#include "backend/database_manager.h"
#include "offers/ads_controller.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/text_utils.h"

namespace lex {

namespace pending = board_pending;

namespace {

void LogBundle(const std::string& message) { engine::LogWarning("levels", message); }

// The whole text must be a plain unsigned 32-bit number: "12" gives 12, while "12a", "-1", an
// empty text or 4294967296 gives nothing, because from_chars either fails or stops before the end.
std::optional<uint32_t> ParseVersion(const std::string& text) {
  uint32_t version = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return version;
}

std::string BundleAddress(const std::string& name) {
  const platform::Settings& settings = platform::Settings::Current();
  std::string host = settings.String("backendUrl", "http://127.0.0.1:8787");
  if (!host.empty() && host.back() == '/') host.pop_back();
  // %2F is an encoded slash, so folder and bundle name travel as one path segment after /o/.
  return host + "/v0/b/" + settings.String("storageBucket", "lexicarta") + "/o/AssetBundles%2F" + name + "?alt=media";
}

std::filesystem::path CacheFile(const std::string& name, uint32_t version) {
  return LevelController::CacheFolder() / (name + "." + std::to_string(version));
}

// Removes the cached copies of other versions of this bundle, once a new one is kept.
void RemoveOtherVersions(const std::string& name, const std::filesystem::path& kept) {
  std::error_code error;
  // With the error_code overload a folder that can't be read yields an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(LevelController::CacheFolder(), error)) {
    const std::string file = entry.path().filename().string();
    // The dot after the name keeps longer names apart: cleaning up "networklevels1_android"
    // matches "networklevels1_android.3" but not "networklevels1_android_debug.3".
    if (entry.path() != kept && file.rfind(name + ".", 0) == 0) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace

void LevelController::Awake() { RegisterInstance(this); }

void LevelController::Start() {}

std::filesystem::path LevelController::CacheFolder() {
  std::string dataDir = platform::Settings::Current().String("dataDir");
  std::error_code error;
  std::filesystem::path folder =
      dataDir.empty() ? std::filesystem::temp_directory_path(error) / "lexicarta" : std::filesystem::path(dataDir);
  return folder / "bundles";
}

std::string LevelController::EditionBundleName() {
  const int languageId = LocalizationManager::LanguageIdOfEdition(platform::Settings::Current().String("language"));
  // Language id 0 falls back to the bundle of language 1.
  return BundleName(languageId == 0 ? 1 : languageId, pending::IsDebugMode());
}

engine::Step LevelController::LoadBundleFromServerIE() {
  // The version names the cached file, so nothing can be decided until the configuration has
  // arrived.
  co_await engine::WaitUntil([] { return DatabaseManager::isRemoteConfigFetched; });
  std::string versionText = DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::bundle_version).value_or("");
  if (!platform::Connectivity::Get().IsConnected() || versionText.empty() || alreadyLoadedBundle) {
    isDoneBundle = true;
    co_return;
  }
  // A second start while a download runs (a restart of the start-up chain) leaves it to finish
  // alone, so its levels are not added twice.
  if (loadingBundle) co_return;
  loadingBundle = true;
  // Clears the flag on every way out of the coroutine, including the early returns below;
  // otherwise one failed download would block later attempts.
  struct ClearWhenDone {
    bool& flag;
    ~ClearWhenDone() { flag = false; }
  } clearWhenDone{loadingBundle};
  const bool debug = pending::IsDebugMode();
  const std::string name = EditionBundleName();
  std::optional<uint32_t> version = ParseVersion(versionText);
  // Debug builds do without a numeric version because they neither read nor write the cache. Past
  // this test a build that isn't debug has a version, which makes the dereference for the cached
  // path valid.
  if (!version && !debug) {
    LogBundle("bundle_version \"" + versionText + "\" is not a version number; the levels stay as they are");
    isDoneBundle = true;
    co_return;
  }

  std::string error;
  std::shared_ptr<LevelBundle> bundle;
  const std::filesystem::path cached = debug ? std::filesystem::path() : CacheFile(name, *version);
  std::error_code exists;
  // A cached copy that doesn't open leaves bundle null, so the download below runs and overwrites
  // it.
  if (!debug && std::filesystem::exists(cached, exists)) bundle = LevelBundle::Open(cached, error);
  if (!bundle) {
    DialogController::DialogAndBlack loading;
    if (DialogController::instance) loading = DialogController::instance->LoadingDialog();
    platform::HttpRequest request;
    request.url = BundleAddress(name);
    request.timeoutSeconds = 120;
    platform::HttpResponse response = co_await platform::Web::Get().Send(request);
    // The instance is tested again because the request suspends this step, and the dialog
    // controller may have changed meanwhile.
    if (DialogController::instance)
      DialogController::instance->DestroyDialog(loading.first.get(), loading.second.get(), false, true);
    if (!response.Ok()) {
      LogBundle("the level bundle did not download: " +
                (response.error.empty() ? "status " + std::to_string(response.status) : response.error));
      // Failure still counts as done, but alreadyLoadedBundle stays false, so a later call can try
      // again.
      isDoneBundle = true;
      co_return;
    }
    // Opened before it is written, so a damaged download never replaces a cached copy.
    bundle = LevelBundle::Open(std::vector<unsigned char>(response.body.begin(), response.body.end()), error);
    if (!bundle) {
      LogBundle("the downloaded level bundle is damaged: " + error);
      isDoneBundle = true;
      co_return;
    }
    if (!debug) {
      std::error_code made;
      std::filesystem::create_directories(cached.parent_path(), made);
      // Older versions go only after the new file is written. A failed write costs just the cached
      // copy, as the levels come from the bundle already in memory.
      if (WriteFileAtomically(cached, response.body, error)) RemoveOtherVersions(name, cached);
      else LogBundle("the level bundle could not be kept: " + error);
    }
  }
  alreadyLoadedBundle = true;
  co_await SerializeLevelsBundleIE(std::move(bundle));
}

engine::Step LevelController::SerializeLevelsBundleIE(std::shared_ptr<LevelBundle> bundle) {
  if (bundle) {
    AddBundleLevels(bundle->Levels());
    // Kept after its levels are read, since GetLevelPicture reads pictures from it on demand.
    bundles.push_back(std::move(bundle));
  }
  isDoneBundle = true;
  co_return;
}

int LevelController::GetLevel() { return CommonData::dbUser ? CommonData::dbUser->CurrentLevel() + 1 : 1; }

// An index outside the list, such as the default -1, falls back to the player's record. With 50
// levels and a record at 49, asking for the next level gives index 50 and therefore null.
LevelPtr LevelController::GetLevelSO(int level, bool getNextLevel) const {
  const int count = GetLevelsCount();
  if (level >= 0 && level < count) return levels[level];
  if (!CommonData::dbUser) return nullptr;
  int index = RecordCurrentLevel() + (getNextLevel ? 1 : 0);
  return index >= 0 && index < count ? levels[index] : nullptr;
}

LevelPtr LevelController::GetDailyLevelSO() const {
  int index = RecordDailyLevelNum();
  return index >= 0 && index < static_cast<int>(dailyLevels.size()) ? dailyLevels[index] : nullptr;
}

LevelPtr LevelController::GetVIPLevelSO() const {
  int index = RecordVIPLevelNum();
  return index >= 0 && index < static_cast<int>(vipLevels.size()) ? vipLevels[index] : nullptr;
}

void LevelController::LoadLevel(LevelPtr levelToLoad, bool showAd, std::function<void()> callback) {
  ScreenController* screens = ScreenController::instance.get();
  engine::SceneObject* boardScreen = screens ? screens->GetScreen(ScreenController::Screens::BoardCanvas) : nullptr;
  // The board wakes with its screen, so an unopened board is found in the screen's tree.
  if (!BoardUI::instance && !(boardScreen && boardScreen->GetComponentInChildren<BoardUI>(true))) return;
  AdsController* ads = AdsController::instance.get();
  // The banner waits until the zero-based record reaches ADS_LEVEL and isn't requested again while
  // one is shown.
  if (showAd && ads && CommonData::dbUser && RecordCurrentLevel() >= Prices::ADS_LEVEL && !ads->isBannerShown)
    ads->ShowBanner();
  platform::Sound::Get().Play("Openings");
  if (!screens) return;
  // The board is filled from the callback, where BoardUI::instance is looked up afresh, because an
  // unopened board has no instance until its screen wakes.
  screens->OpenScreen(ScreenController::Screens::BoardCanvas,
                      [levelToLoad = std::move(levelToLoad), callback = std::move(callback)] {
                        if (BoardUI::instance) BoardUI::instance->OrganizeBoard(levelToLoad);
                        if (callback) callback();
                      });
}

void LevelController::UpdateAndGoToMap(std::function<void()> callback) {
  if (!ScreenController::instance) return;
  engine::Ref<LevelController> self(this);
  ScreenController::instance->GoToMap([self, callback = std::move(callback)] {
    platform::Sound::Get().Play("NextLevel");
    // With 50 levels, a record of 49 still has a level to play, while 50 brings the "no levels"
    // dialog. That dialog also appears if the controller is gone by the time the map opens.
    if (self && RecordCurrentLevel() < self->GetLevelsCount()) {
      pending::UpdateMapLevel();
      SocialDialogs::OpenCustomDialog(true);
    } else {
      if (DialogController::instance)
        DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"),
                                                  TextUtils::GetLocalText("NO_LEVELS"), true);
    }
    if (callback) callback();
  });
}

engine::Sprite LevelController::GetLevelPicture(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto found = pictures.find(name); found != pictures.end()) return found->second;
  // Bundles are asked in the order they were added, and the first that holds the name wins.
  for (auto& bundle : bundles) {
    std::string error;
    std::optional<std::vector<unsigned char>> png = bundle->ReadPicture(name, error);
    if (!png) continue;
    engine::Sprite sprite = engine::MakeSprite(name, std::move(*png));
    pictures[name] = sprite;
    return sprite;
  }
  LogBundle("no picture \"" + name + "\" in the level bundles");
  // The miss is remembered as a null sprite, so later requests for this name neither search the
  // bundles nor log again.
  pictures[name] = nullptr;
  return nullptr;
}

engine::Sprite LevelPicture(const std::string& name) {
  return LevelController::instance ? LevelController::instance->GetLevelPicture(name) : nullptr;
}

}  // namespace lex
