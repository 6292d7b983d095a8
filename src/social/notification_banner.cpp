/*
 * Shows queued notifications one at a time. Show finds the banner or builds it, then only adds to
 * the queue; the coroutine begun in Start takes entries out and runs each through slide in, wait
 * and slide out. A tap merely sets dismissed_, which the coroutine polls, so the panel is moved
 * from one place.
 */
#include "social/notification_banner.h"

#include <cctype>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/template.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace lex {

namespace {

constexpr const char* kTag = "NotificationBanner";

// Hebrew text reads right to left: the first letter decides.
bool ReadsRightToLeft(const std::string& text) {
  // Digits, spaces and punctuation decide nothing and are passed over, so "12" followed by a
  // Hebrew word reads right to left. Text without any letter reads left to right.
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xD6 || byte == 0xD7) return true;  // lead bytes of U+0580..U+05FF: Hebrew letters
    if (std::isalpha(byte)) return false;
  }
  return false;
}

void SetText(engine::SceneObject* object, const std::string& text) {
  if (auto* label = object ? object->GetComponent<engine::Text>() : nullptr) {
    label->text = text;
    label->isRightToLeft = ReadsRightToLeft(text);
  }
}

NotificationBanner* FindBanner(engine::Runtime& runtime) {
  for (auto* banner : runtime.Root().GetComponentsInChildren<NotificationBanner>()) return banner;
  return nullptr;
}

}  // namespace

bool NotificationBanner::Show(const std::string& title, const std::string& body) {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return false;
  NotificationBanner* banner = FindBanner(*runtime);
  if (!banner) {
    std::string error;
    engine::Template source = runtime->Scenes().Loader().GetTemplate(TEMPLATE, &error);
    if (!source) {
      engine::LogError(kTag, "the banner cannot be shown: " + error);
      return false;
    }
    engine::SceneObject* object = engine::Instantiate(source, nullptr);
    object->SetSurvivesSceneLoad();
    banner = object->AddComponent<NotificationBanner>();
  }
  banner->Enqueue(title, body);
  return true;
}

void NotificationBanner::Start() {
  if (auto* button = Object()->Find("panel") ? Object()->Find("panel")->GetComponent<engine::Button>() : nullptr)
    button->onClick.AddListener([this] { dismissed_ = true; });
  StartCoroutine(ShowQueueIE());
}

engine::Step NotificationBanner::ShowQueueIE() {
  engine::SceneObject* panel = Object()->Find("panel");
  if (!panel) {
    engine::LogError(kTag, "the banner template has no \"panel\"");
    co_return;
  }
  // The panel's place in the template is its hidden place. It is read once, before the first slide
  // changes it.
  const float hiddenY = panel->Layout().anchoredPosition.y;
  const float shownY = -24;
  for (;;) {
    co_await engine::WaitUntil([this] { return !waiting_.empty(); });
    // Moved out before pop_front, which destroys the front entry.
    auto [title, body] = std::move(waiting_.front());
    waiting_.pop_front();
    SetText(panel->Find("title"), title);
    SetText(panel->Find("body"), body);
    showing_ = true;
    // Cleared before the slide in, so a tap left from the last notification cannot dismiss this
    // one, while a tap during the slide still counts.
    dismissed_ = false;
    panel->SetActive(true);
    co_await SlideIE(shownY);
    engine::Runtime* runtime = Object()->OwnerRuntime();
    // The time runs from the end of the slide in: 0.3 s in, 4 s still and 0.3 s out make about 4.6
    // s for each notification.
    double until = runtime->GameTime() + SHOW_SECONDS;
    co_await engine::WaitUntil([this, runtime, until] { return dismissed_ || runtime->GameTime() >= until; });
    co_await SlideIE(hiddenY);
    panel->SetActive(false);
    showing_ = false;
  }
}

engine::Step NotificationBanner::SlideIE(float toY) {
  engine::SceneObject* panel = Object()->Find("panel");
  engine::Tweens::To([panel] { return panel->Layout().anchoredPosition.y; },
                     [panel](float y) { panel->Layout().anchoredPosition.y = y; }, toY, SLIDE_SECONDS, panel);
  co_await engine::WaitSeconds(SLIDE_SECONDS);
  // The wait and the tween may not end on the same frame, so the tween is stopped and the exact
  // end position set by hand.
  engine::Tweens::KillAll(panel);
  panel->Layout().anchoredPosition.y = toY;
}

}  // namespace lex
