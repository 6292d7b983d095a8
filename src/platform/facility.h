// Process-wide platform facilities. Each facility interface has one installed implementation:
// the desktop front end installs the real ones at start-up, tests install doubles, and until
// something is installed a facility answers with its quiet default (no sound, offline, ...).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/event.h"

namespace platform {

template <class Interface, class Default>
class Facility {
 public:
  static Interface& Get() {
    if (!Slot()) Slot() = std::make_unique<Default>();
    return *Slot();
  }
  // The installed implementation (or the default made by Get); nullptr when there is none.
  static Interface* Current() { return Slot().get(); }
  // Replaces the implementation (nullptr brings back the default); returns the old one.
  static std::unique_ptr<Interface> Install(std::unique_ptr<Interface> implementation) {
    std::unique_ptr<Interface> old = std::move(Slot());
    Slot() = std::move(implementation);
    return old;
  }

 private:
  static std::unique_ptr<Interface>& Slot() {
    static std::unique_ptr<Interface> slot;
    return slot;
  }
};

// A listener on an event of the facility installed in `Slot` (a `Facility<...>`). It stops
// listening when it goes, unless that facility was replaced or taken down first, taking its
// events with it: the desktop takes its facilities down before the game's objects go.
template <class Slot>
class FacilityListener {
 public:
  FacilityListener() = default;
  template <class Interface, class... Args>
  FacilityListener(engine::Event<Args...> Interface::*event, typename engine::Event<Args...>::Listener listener) {
    Interface& facility = Slot::Get();
    owner_ = &facility;
    const int id = (facility.*event).AddListener(std::move(listener));
    remove_ = [event, id](void* owner) { (static_cast<Interface*>(owner)->*event).RemoveListener(id); };
  }
  FacilityListener(FacilityListener&& other) noexcept
      : owner_(std::exchange(other.owner_, nullptr)), remove_(std::exchange(other.remove_, nullptr)) {}
  FacilityListener& operator=(FacilityListener&& other) noexcept {
    if (this != &other) {
      Reset();
      owner_ = std::exchange(other.owner_, nullptr);
      remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
  }
  // A copy listens to nothing (a component copied from a template listens again when it wakes).
  FacilityListener(const FacilityListener&) {}
  FacilityListener& operator=(const FacilityListener&) = delete;
  ~FacilityListener() { Reset(); }

  void Reset() {
    if (remove_ && owner_ && static_cast<void*>(Slot::Current()) == owner_) remove_(owner_);
    owner_ = nullptr;
    remove_ = nullptr;
  }

 private:
  void* owner_ = nullptr;
  std::function<void(void*)> remove_;
};

}  // namespace platform
