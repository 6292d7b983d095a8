// A list of listeners that an event invokes in order (button taps, input field changes), and
// the subscription a listener keeps so that it stops listening when it goes. The game's layers
// send news upward through events: a lower layer owns the event and raises it, a higher one
// subscribes where it is built.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& entry) { return entry.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  // Replaces every listener by this one.
  void ReplaceListeners(Listener listener) {
    RemoveAllListeners();
    AddListener(std::move(listener));
  }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) const {
    auto snapshot = listeners_;  // listeners may change the list while it runs
    for (auto& entry : snapshot) entry.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int lastId_ = 0;
};

// Removes its listener when it is destroyed or reassigned; a component holds one per event it
// hears, so a destroyed component is never called. A copy listens to nothing: a component
// copied from a template subscribes again when it wakes.
class Subscription {
 public:
  Subscription() = default;
  template <class... Args>
  Subscription(Event<Args...>& event, typename Event<Args...>::Listener listener)
      : remove_([&event, id = event.AddListener(std::move(listener))] { event.RemoveListener(id); }) {}
  Subscription(Subscription&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) {}
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (remove_) std::exchange(remove_, nullptr)();
  }

 private:
  std::function<void()> remove_;
};

}  // namespace engine
