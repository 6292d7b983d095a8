// The in-game banner of local notifications that fall due while the game runs: a strip at the
// top of the screen slides in with the title and body, stays SHOW_SECONDS (a tap sends it away
// sooner) and slides out; notifications that come together show one after another. It lives
// on its own canvas above the game, built from the template "social/notification_banner" the
// first time one is shown, and survives scene loads.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/step.h"

namespace lex {

class NotificationBanner : public engine::ComponentOf<NotificationBanner, engine::Behaviour> {
 public:
  static constexpr const char* TEMPLATE = "social/notification_banner";
  static constexpr float SHOW_SECONDS = 4;
  static constexpr float SLIDE_SECONDS = 0.3f;

  std::string KindName() const override { return "NotificationBanner"; }

  // Queues a notification on the banner of the running game; false (and a log line) when
  // there is no runtime or the template does not load.
  static bool Show(const std::string& title, const std::string& body);

  void Enqueue(std::string title, std::string body) { waiting_.emplace_back(std::move(title), std::move(body)); }
  bool IsShowing() const { return showing_; }

  void Start() override;

 private:
  engine::Step ShowQueueIE();
  engine::Step SlideIE(float toY);

  std::deque<std::pair<std::string, std::string>> waiting_;
  bool showing_ = false;
  bool dismissed_ = false;
};

}  // namespace lex
