/*
 * Shows the game's own adverts and reports the watched ones. HouseAdvertProvider keeps up to one
 * creative per kind from the backend, asks for a new one at the start and after each show, and
 * falls back to a list from the game's content. Show puts the creative into a HouseAdvertView,
 * which runs the countdown and calls back when it ends. Web answers and the view's callback may
 * come after the provider is gone, so they test a weak copy of alive_ before using it.
 */
#include "offers/house_adverts.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/system_services.h"
#include "platform/web_requests.h"

namespace lex {

namespace {

constexpr const char* kTag = "HouseAdverts";
constexpr float kDefaultSeconds = 5;
constexpr float kLongestSeconds = 30;

// A missing field and one of another type both read as empty, so callers need a single test. The
// contains check must come first, because reading a missing key of a const JSON object is
// undefined.
std::string TextOf(const nlohmann::json& json, const char* name) {
  return json.contains(name) && json[name].is_string() ? json[name].get<std::string>() : "";
}

// Keeps the countdown within 1 to 30 seconds: 0.2 becomes 1 and 90 becomes 30. A missing or
// non-numeric value gives 5, and so does one that is not finite as a float.
float SecondsOf(const nlohmann::json& json) {
  if (!json.contains("seconds") || !json["seconds"].is_number()) return kDefaultSeconds;
  float seconds = json["seconds"].get<float>();
  return std::isfinite(seconds) ? std::clamp(seconds, 1.0f, kLongestSeconds) : kDefaultSeconds;
}

bool IsWebLink(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

void SetText(engine::SceneObject* object, const std::string& text, bool rightToLeft) {
  if (auto* label = object ? object->GetComponent<engine::Text>() : nullptr) {
    label->isRightToLeft = rightToLeft;
    label->text = text;
  }
}

void SetActive(engine::SceneObject* root, const char* path, bool active) {
  if (engine::SceneObject* object = root->Find(path)) object->SetActive(active);
}

void OnClick(engine::SceneObject* root, const char* path, std::function<void()> action) {
  engine::SceneObject* object = root->Find(path);
  if (auto* button = object ? object->GetComponent<engine::Button>() : nullptr) button->onClick.AddListener(std::move(action));
}

}  // namespace

// --- the advert on screen

void HouseAdvertView::Present(const HouseAdvert& advert, bool rewarded, bool rightToLeft,
                              std::function<void()> onWatched) {
  engine::SceneObject* root = Object();
  clickUrl_ = advert.clickUrl;
  rewarded_ = rewarded;
  secondsLeft_ = rewarded ? advert.seconds : 0;
  onWatched_ = std::move(onWatched);
  SetText(root->Find("card/title"), advert.title, rightToLeft);
  SetText(root->Find("card/text"), advert.text, rightToLeft);
  engine::SceneObject* picture = root->Find("card/picture");
  if (auto* image = picture ? picture->GetComponent<engine::Image>() : nullptr) image->sprite = advert.picture;
  if (picture) picture->SetActive(advert.picture != nullptr);
  SetActive(root, "countdown", rewarded);
  SetActive(root, "close", !rewarded);
  OnClick(root, "close", [this] { Close(); });
  OnClick(root, "card", [this] {
    // The address comes from the creative's data, so only web links are opened; an empty one makes
    // the card do nothing.
    if (IsWebLink(clickUrl_)) platform::Links::Get().Open(clickUrl_);
  });
  ShowSecondsLeft();
}

void HouseAdvertView::Update() {
  // Once the time is at zero this returns early, so onWatched_ runs a single time, at the end of
  // the countdown and not when the advert is closed.
  if (paused_ || !rewarded_ || secondsLeft_ <= 0) return;
  secondsLeft_ = std::max(0.0f, secondsLeft_ - engine::DeltaTime());
  ShowSecondsLeft();
  if (secondsLeft_ > 0) return;
  SetActive(Object(), "countdown", false);
  SetActive(Object(), "close", true);
  if (onWatched_) onWatched_();
}

void HouseAdvertView::ShowSecondsLeft() {
  // Rounded up, so 4.2 seconds show as 5 and 0 appears only when the countdown is over.
  SetText(Object()->Find("countdown/seconds"), std::to_string(static_cast<int>(std::ceil(secondsLeft_))), false);
}

void HouseAdvertView::Close() { engine::Destroy(Object()); }

// --- the provider

HouseAdvertProvider::HouseAdvertProvider(std::string serverUrl, std::string language)
    : serverUrl_(std::move(serverUrl)), language_(std::move(language)) {
  pauseListener_ = platform::App::Get().onPause.AddListener([this](bool paused) { OnPause(paused); });
  Refresh("rewarded");
  Refresh("interstitial");
}

// Dropping alive_ first makes late callbacks return before they touch this object. The reporter
// thread has to be joined, because destroying a std::thread that is still joinable ends the
// program.
HouseAdvertProvider::~HouseAdvertProvider() {
  alive_.reset();
  platform::App::Get().onPause.RemoveListener(pauseListener_);
  if (reporter_.joinable()) reporter_.join();
}

bool HouseAdvertProvider::IsReady(const std::string& kind) {
  if (view_) return false;
  if (fromServer_.count(kind)) return true;
  // The content's list is read only when the backend has given nothing for this kind.
  LoadFallback();
  return !fallback_[kind].empty();
}

void HouseAdvertProvider::Show(const std::string& kind) {
  if (paused_) {
    engine::LogInfo(kTag, "no " + kind + " advert while the game is paused");
    return;
  }
  if (view_) {
    engine::LogWarning(kTag, "an advert is already on screen");
    return;
  }
  std::optional<HouseAdvert> advert = NextCreative(kind);
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!advert || !runtime) {
    engine::LogWarning(kTag, "no " + kind + " advert to show");
    return;
  }
  std::string error;
  engine::Template source = runtime->Scenes().Loader().GetTemplate(TEMPLATE, &error);
  if (!source) {
    engine::LogError(kTag, "the advert cannot be shown: " + error);
    return;
  }
  engine::SceneObject* object = engine::Instantiate(source, nullptr);
  // The advert stays on screen when the game changes scenes beneath it.
  object->SetSurvivesSceneLoad();
  auto* view = object->AddComponent<HouseAdvertView>();
  view->SetPaused(paused_);
  // The view is a separate object that may outlive the provider, so its callback must not rely on
  // this alone.
  std::weak_ptr<bool> alive = alive_;
  std::string id = advert->id;
  // Every language other than "en" is laid out from right to left.
  view->Present(*advert, kind == "rewarded", language_ != "en", [this, alive, id] {
    if (!alive.expired()) ReportWatched(id);
  });
  view_ = view;
  // Fetches the next creative while this one is on screen; the view was filled from a local copy,
  // so the answer cannot change it.
  Refresh(kind);
}

// A backend creative comes first and is not used up: it is returned again until an answer replaces
// or removes it. Otherwise the content's list goes round, each kind with its own counter, so three
// entries show as 0, 1, 2, 0.
std::optional<HouseAdvert> HouseAdvertProvider::NextCreative(const std::string& kind) {
  if (auto it = fromServer_.find(kind); it != fromServer_.end()) return it->second;
  LoadFallback();
  const auto& list = fallback_[kind];
  if (list.empty()) return std::nullopt;
  size_t& next = nextFallback_[kind];
  return list[next++ % list.size()];
}

void HouseAdvertProvider::LoadFallback() {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (fallbackLoaded_ || !runtime) return;
  // Set before reading, so a missing or broken file is reported once and not tried again. Without
  // a runtime the method has already returned, and a later call can still load the list.
  fallbackLoaded_ = true;
  std::optional<std::string> text = runtime->Assets().ReadText(FALLBACK_FILE);
  // With exceptions turned off, broken text parses to a discarded value, which fails the is_object
  // test below.
  auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!json.is_object()) {
    engine::LogError(kTag, std::string(FALLBACK_FILE) + " is missing or not JSON; only the backend's adverts show");
    return;
  }
  for (const char* kind : {"rewarded", "interstitial"}) {
    if (!json.contains(kind) || !json[kind].is_array()) continue;
    for (auto& entry : json[kind]) {
      // Entries without a block for the player's language are left out. Title and text come from
      // that block, while id, link, seconds and picture are shared by all languages.
      if (!entry.is_object() || !entry.contains(language_) || !entry[language_].is_object()) continue;
      HouseAdvert advert{TextOf(entry, "id"), TextOf(entry[language_], "title"), TextOf(entry[language_], "text"),
                         TextOf(entry, "clickUrl"), SecondsOf(entry), nullptr};
      if (std::string picture = TextOf(entry, "picture"); !picture.empty()) advert.picture = runtime->Assets().GetSprite(picture);
      fallback_[kind].push_back(std::move(advert));
    }
  }
}

void HouseAdvertProvider::Refresh(const std::string& kind) {
  if (!engine::CurrentMainQueue()) return;  // answers must come back on the main thread
  platform::HttpRequest request;
  request.url = serverUrl_ + "/v1/adverts/" + kind;
  request.timeoutSeconds = 10;
  std::weak_ptr<bool> alive = alive_;
  platform::Web::Get().Send(request).ContinueWith([this, alive, kind](const engine::Task<platform::HttpResponse>& task) {
    if (alive.expired()) return;
    platform::HttpResponse answer = task.Result();
    // 404 means the backend has no advert of this kind, so the stored one goes and the content's
    // list takes over. After any other failure the stored creative stays in use.
    if (answer.status == 404) {
      fromServer_.erase(kind);
    } else if (!answer.Ok()) {
      engine::LogWarning(kTag, "no " + kind + " advert from the backend: " +
                                   (answer.error.empty() ? "HTTP " + std::to_string(answer.status) : answer.error));
    } else {
      Fetched(kind, answer.body);
    }
  });
}

void HouseAdvertProvider::Fetched(const std::string& kind, const std::string& body) {
  auto json = nlohmann::json::parse(body, nullptr, false);
  // The id is needed for the watched report and the title for the card; text, link and picture may
  // be empty.
  if (!json.is_object() || TextOf(json, "id").empty() || TextOf(json, "title").empty()) {
    engine::LogWarning(kTag, "the backend's " + kind + " advert is not a creative; the content ones show");
    return;
  }
  HouseAdvert advert{TextOf(json, "id"), TextOf(json, "title"), TextOf(json, "text"), TextOf(json, "clickUrl"),
                     SecondsOf(json), nullptr};
  std::string imageUrl = TextOf(json, "imageUrl");
  // A path such as "/img/a.png" is taken as relative to the backend and gets its address in front.
  if (!imageUrl.empty() && imageUrl.front() == '/') imageUrl = serverUrl_ + imageUrl;
  // Without a usable picture address the creative is ready at once, and Present hides the picture.
  if (!IsWebLink(imageUrl)) {
    fromServer_[kind] = std::move(advert);
    return;
  }
  platform::HttpRequest request;
  request.url = imageUrl;
  request.timeoutSeconds = 20;
  std::weak_ptr<bool> alive = alive_;
  // The creative is stored only after the picture's answer, so it is not shown while the picture
  // is still loading. If the picture fails, the advert is stored without one.
  platform::Web::Get().Send(request).ContinueWith(
      [this, alive, kind, advert](const engine::Task<platform::HttpResponse>& task) mutable {
        if (alive.expired()) return;
        platform::HttpResponse answer = task.Result();
        if (answer.Ok())
          advert.picture = engine::MakeSprite("HouseAdverts/" + advert.id,
                                              std::vector<unsigned char>(answer.body.begin(), answer.body.end()));
        if (!advert.picture) engine::LogWarning(kTag, "the picture of the advert \"" + advert.id + "\" did not load");
        fromServer_[kind] = std::move(advert);
      });
}

void HouseAdvertProvider::ReportWatched(const std::string& id) {
  // The thread works with its own copy, so it does not matter if the handler is cleared while the
  // report is under way.
  auto report = onRewardedCompleted;
  if (!report) return;
  // Assigning to a std::thread that is still joinable would end the program, so the previous
  // report is waited for first.
  if (reporter_.joinable()) reporter_.join();
  reporter_ = std::thread([report, id] { report(NETWORK, id); });
}

void HouseAdvertProvider::OnPause(bool paused) {
  paused_ = paused;
  // Passed on to the view so that the countdown stands still during a pause.
  if (view_) view_->SetPaused(paused);
}

}  // namespace lex
