// Remote values and the update dialog, the outward links, and the wipe of local data.
#include <array>
#include <charconv>
#include <filesystem>
#include <limits>
#include <string_view>

#include "app/game_manager.h"
#include "backend/database_manager.h"
#include "backend/json_form.h"
#include "engine/log.h"
#include "platform/facebook.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/prefs_manager.h"
#include "player/prices.h"
#include "puzzle/level_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

const char* kLog = "start-up";

// Major, minor and patch. A component is its leading decimal digits (0 when it has none, the
// largest number when they do not fit), so "1.2.3-beta" reads as 1.2.3; later ones are ignored.
std::array<long long, 3> VersionParts(std::string_view version) {
  // Parts start at 0 and the loop stops at the last dot it finds, so a short version is padded:
  // "1.2" gives 1, 2, 0 and equals "1.2.0". An empty string gives 0, 0, 0.
  std::array<long long, 3> parts{0, 0, 0};
  for (long long& part : parts) {
    const size_t dot = version.find('.');
    const std::string_view text = version.substr(0, dot);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
    // from_chars leaves its output untouched on overflow, so without this branch a huge component
    // would stay 0 and count as the lowest version. It also accepts a minus sign, which is why
    // negative results are reset to 0 below.
    if (error == std::errc::result_out_of_range) part = std::numeric_limits<long long>::max();
    else if (error != std::errc() || part < 0) part = 0;
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return parts;
}

// A web address built from a setting's address and a value of its own (a page id, an account).
std::string WebAddress(const char* setting, const std::string& fallback, const char* valueSetting) {
  const platform::Settings& settings = platform::Settings::Current();
  // Only the value is encoded, so characters such as "/" or "&" in it cannot change the shape of
  // the address; the base is used as it stands. With page id 42 the result is the base followed by
  // "42".
  std::string value = EncodeUrlComponent(settings.String(valueSetting));
  return settings.String(setting, fallback) + value;
}

// The store, Facebook and Instagram links all leave through here, so the check also covers
// addresses whose base comes from a setting.
void Open(const std::string& address) {
  // Never a local path: only web addresses and the stores' own schemes leave the game.
  if (address.find("://") == std::string::npos) {
    engine::LogWarning(kLog, "not an address to open: " + address);
    return;
  }
  platform::Links::Get().Open(address);
}

}  // namespace

// --- remote values

void GameManager::GetRemoteValues() {
  Prices::ApplyRemoteValues();
  const std::string published = DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::app_version_android).value_or("");
  const std::string forced = DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::force_update_version).value_or("");
  if (published.empty()) return;
  // Stored before the dialog can open, because ShowUpdateAppOption puts this value into its text.
  Prices::NEW_APP_VERSION = published;
  const std::string running = platform::App::Get().Version();
  if (!ShouldUpdate(running, published)) return;
  CommonData::shouldUpdate = true;
  // Reached only when the running version is below the published one. Running 1.2.0 with 1.4.0
  // published, a forced version of 1.3.0 makes the dialog compulsory, while 1.1.0 or none leaves
  // it optional.
  ShowUpdateAppOption(!forced.empty() && ShouldUpdate(running, forced));
}

// Arrays compare component by component as numbers, so 1.9.0 is lower than 1.10.0, which a text
// comparison would get wrong. Equal versions give false.
bool GameManager::ShouldUpdate(const std::string& userVersion, const std::string& versionToCheck) {
  return VersionParts(userVersion) < VersionParts(versionToCheck);
}

void GameManager::ShowUpdateAppOption(bool forceUpdate) {
  if (!DialogController::instance) return;
  const std::string desc = FormatText(TextUtils::GetLocalText("UPDATE_DESC"), {Prices::NEW_APP_VERSION});
  // Left empty for a forced update. An optional one gets a callback that does nothing but is not
  // empty, so the two cases can be told apart by testing the function.
  std::function<void()> later;
  if (!forceUpdate) later = [] {};
  DialogController::instance->GeneralDialog(TextUtils::GetLocalText("UPDATE_TITLE"), desc, false, [] { GoToStore(); },
                                            later, TextUtils::GetLocalText("UPDATE"), TextUtils::GetLocalText("LATER"),
                                            false, true, false, !forceUpdate);
}

// --- outward links

void GameManager::GoToStore() {
  const std::string id = platform::App::Get().Identifier();
  if (CommonData::IsAndroid()) return Open("market://details?id=" + id);
  Open(platform::Settings::Current().String("storeWebUrl", "https://play.google.com/store/apps/details?id=") +
       EncodeUrlComponent(id));
}

void GameManager::GoToFacebook() {
  const std::string page = platform::Settings::Current().String("facebookPageId");
  if (CommonData::IsAndroid()) return Open("fb://page/" + EncodeUrlComponent(page) + "/");
  Open(WebAddress("facebookWebUrl", "https://www.facebook.com/", "facebookPageId"));
}

void GameManager::GoToInstagram() {
  const std::string account = platform::Settings::Current().String("instagramAccount");
  if (CommonData::IsAndroid()) return Open("instagram://user?username=" + EncodeUrlComponent(account));
  Open(WebAddress("instagramWebUrl", "https://www.instagram.com/", "instagramAccount"));
}

// --- maintenance

bool GameManager::ClearAllCache() {
  platform::FacebookClient& facebook = platform::Facebook::Get();
  if (facebook.IsInitialized()) facebook.LogOut();
  // The preferences go whatever happens to the folder below, so a false result means only that
  // downloaded content remains, not that nothing was wiped.
  platform::Prefs::Get().DeleteAll();
  std::error_code error;
  // The error_code form reports failure instead of throwing, and a folder that does not exist
  // counts as success.
  std::filesystem::remove_all(LevelController::CacheFolder(), error);
  const bool cleaned = !error;
  if (cleaned) engine::LogInfo(kLog, "Successfully cleaned the cache.");
  else engine::LogWarning(kLog, "Cache is being used.");
  // Written after DeleteAll so that the wipe cannot take the version saved here with it; it is
  // saved even when the folder could not be removed.
  PrefsManager::SaveText(Prices::APP_VERSION_KEY, platform::App::Get().Version());
  return cleaned;
}

}  // namespace lex
