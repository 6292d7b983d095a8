// House adverts: the desktop's advertising provider. Creatives come from the backend
// ("GET /v1/adverts/<kind>", with their picture), or, when it has none or cannot be reached,
// from content (offers/house_adverts.json, in the edition's language). An advert shows full
// screen on a canvas above the game, built from the template "offers/house_advert":
// - rewarded: a visible countdown of the creative's seconds; when it reaches zero the completion
//   is reported from a worker thread (as an advertising kit would) and the close control appears;
// - interstitial: the close control from the start.
// A tap on the card opens the creative's link (web links only). While the application is
// paused (platform::App onPause) no advert is shown and a running countdown stands still.
// Create the provider on the main thread, after the web facility is installed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "platform/adverts.h"

namespace lex {

struct HouseAdvert {
  std::string id;
  std::string title;
  std::string text;
  std::string clickUrl;
  float seconds = 5;       // the rewarded countdown
  engine::Sprite picture;  // may be empty
};

// The advert on screen: the countdown, the close control and the link.
class HouseAdvertView : public engine::ComponentOf<HouseAdvertView, engine::Behaviour> {
 public:
  std::string KindName() const override { return "HouseAdvertView"; }

  // Fills the template's objects; `onWatched` runs (on the main thread) when a rewarded
  // countdown has run out.
  void Present(const HouseAdvert& advert, bool rewarded, bool rightToLeft, std::function<void()> onWatched);
  void SetPaused(bool paused) { paused_ = paused; }
  float SecondsLeft() const { return secondsLeft_; }
  void Close();

  void Update() override;

 private:
  void ShowSecondsLeft();

  std::string clickUrl_;
  bool rewarded_ = false;
  bool paused_ = false;
  float secondsLeft_ = 0;
  std::function<void()> onWatched_;
};

class HouseAdvertProvider : public platform::AdvertProvider {
 public:
  static constexpr const char* TEMPLATE = "offers/house_advert";
  static constexpr const char* FALLBACK_FILE = "offers/house_adverts.json";
  static constexpr const char* NETWORK = "house";

  // `serverUrl`: the backend's address; `language`: the edition ("he", "en") of the fallback texts.
  HouseAdvertProvider(std::string serverUrl, std::string language);
  ~HouseAdvertProvider() override;

  bool IsRewardedReady() override { return IsReady("rewarded"); }
  bool IsInterstitialReady() override { return IsReady("interstitial"); }
  void ShowRewarded() override { Show("rewarded"); }
  void ShowInterstitial() override { Show("interstitial"); }

  // Asks the backend for a fresh creative of the kind (done at start and after each show).
  void Refresh(const std::string& kind);
  bool IsPaused() const { return paused_; }
  HouseAdvertView* ShownView() const { return view_.get(); }

 private:
  bool IsReady(const std::string& kind);
  void Show(const std::string& kind);
  std::optional<HouseAdvert> NextCreative(const std::string& kind);
  void LoadFallback();
  void Fetched(const std::string& kind, const std::string& body);
  void ReportWatched(const std::string& id);
  void OnPause(bool paused);

  std::string serverUrl_;
  std::string language_;
  bool paused_ = false;
  int pauseListener_ = 0;
  std::map<std::string, HouseAdvert> fromServer_;  // by kind
  bool fallbackLoaded_ = false;
  std::map<std::string, std::vector<HouseAdvert>> fallback_;
  std::map<std::string, size_t> nextFallback_;
  engine::Ref<HouseAdvertView> view_;
  std::thread reporter_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers that outlive us do nothing
};

}  // namespace lex
