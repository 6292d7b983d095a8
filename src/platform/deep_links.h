// Links that open the game: the app's own scheme ("lexicarta://…") or our link domain. The
// platform delivers them (on the desktop: the command line, and a second start of the game
// handing its link over); the invitation-link handler listens. Links delivered before anyone
// listens wait and are handed over, in order, when the listener comes. Main thread only:
// other threads post their links to the main-thread queue first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/facility.h"

namespace platform {

class LinkDelivery {
 public:
  void Deliver(const std::string& url) {
    if (listener_) listener_(url);
    else waiting_.push_back(url);
  }
  // Replaces the listener and hands it every link that waited.
  void Listen(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
    if (!listener_) return;
    std::vector<std::string> waiting = std::move(waiting_);
    waiting_.clear();
    for (const std::string& url : waiting) listener_(url);
  }
  bool HasListener() const { return listener_ != nullptr; }

 private:
  std::function<void(const std::string&)> listener_;
  std::vector<std::string> waiting_;
};

using DeepLinks = Facility<LinkDelivery, LinkDelivery>;

}  // namespace platform
