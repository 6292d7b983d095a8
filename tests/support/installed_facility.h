// Installs a platform facility for the length of a test and brings back the default after it.
#pragma once

#include <memory>
#include <utility>

namespace testing_support {

template <class Facility, class Implementation>
class Installed {
 public:
  template <class... Args>
  explicit Installed(Args&&... args) {
    auto implementation = std::make_unique<Implementation>(std::forward<Args>(args)...);
    pointer_ = implementation.get();
    Facility::Install(std::move(implementation));
  }
  ~Installed() { Facility::Install(nullptr); }
  Installed(const Installed&) = delete;

  Implementation* operator->() const { return pointer_; }
  Implementation& operator*() const { return *pointer_; }

 private:
  Implementation* pointer_;
};

}  // namespace testing_support
