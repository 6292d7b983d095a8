// Protected value types: values the player could be tempted to edit in memory (coins, levels,
// spins) are held scrambled with a key that changes on every write. Reading gives the plain
// value; everything outside this file speaks of plain values only.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

namespace lex {

namespace obscured_detail {
// A fresh scrambling key (never 0, so a scrambled value never equals its plain bits).
std::uint64_t NextKey();
}  // namespace obscured_detail

// A scrambled number or flag: 32-bit integer, float, double or bool.
template <class T>
class Obscured {
  static_assert(std::is_arithmetic_v<T> && sizeof(T) <= sizeof(std::uint64_t));

 public:
  using Plain = T;
  Obscured(T value = T{}) { Set(value); }  // NOLINT: reads like the plain value on purpose

  T Get() const {
    std::uint64_t bits = scrambled_ ^ key_;
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
  }
  void Set(T value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    key_ = obscured_detail::NextKey();
    scrambled_ = bits ^ key_;
  }
  operator T() const { return Get(); }  // NOLINT
  Obscured& operator=(T value) {
    Set(value);
    return *this;
  }

 private:
  std::uint64_t scrambled_ = 0;
  std::uint64_t key_ = 0;
};

// Scrambled text that may hold no text at all (written as JSON null), which is not the same
// as the empty text.
class ObscuredText {
 public:
  ObscuredText(std::optional<std::string> text = std::nullopt) { Set(std::move(text)); }  // NOLINT

  std::optional<std::string> Get() const;
  void Set(std::optional<std::string> text);
  // The text, or the empty text when there is none.
  std::string Value() const { return Get().value_or(std::string()); }

 private:
  std::string scrambled_;
  std::uint64_t key_ = 0;
  bool hasText_ = false;
};

}  // namespace lex
