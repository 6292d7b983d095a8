// Process-wide platform facilities. Each facility interface has one installed implementation:
// the desktop front end installs the real ones at start-up, tests install doubles, and until
// something is installed a facility answers with its quiet default (no sound, offline, ...).
#pragma once

#include <memory>

namespace platform {

template <class Interface, class Default>
class Facility {
 public:
  static Interface& Get() {
    if (!Slot()) Slot() = std::make_unique<Default>();
    return *Slot();
  }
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

}  // namespace platform
