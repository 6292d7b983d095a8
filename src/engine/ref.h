// Weak references to runtime objects. Scene objects, components and tweens are owned by the
// runtime and go away at well-defined moments (end of frame, kill); code that keeps one across
// frames keeps a Ref, which turns null once its object is gone.
#pragma once

#include <memory>

namespace engine {

struct Lifetime {
  bool alive = true;
};

// Base of everything a Ref can point at.
class Tracked {
 public:
  Tracked() : lifetime_(std::make_shared<Lifetime>()) {}
  Tracked(const Tracked&) : lifetime_(std::make_shared<Lifetime>()) {}
  Tracked& operator=(const Tracked&) { return *this; }
  virtual ~Tracked() { lifetime_->alive = false; }

  const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

 private:
  std::shared_ptr<Lifetime> lifetime_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : object_(object), lifetime_(object ? object->lifetime() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return lifetime_ && lifetime_->alive ? object_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* object_ = nullptr;
  std::shared_ptr<Lifetime> lifetime_;
};

}  // namespace engine
