/*
 * Makes the keys for the protected values and keeps text XORed with its key: Set takes a new key
 * before it scrambles, and Get restores a copy, so the stored bytes stay scrambled.
 */
#include "backend/obscured.h"

#include <atomic>
#include <random>

namespace lex {

namespace obscured_detail {

std::uint64_t NextKey() {
  // A per-process random start, then a cheap mixing step per key (splitmix64).
  static std::atomic<std::uint64_t> state{std::random_device{}() * 0x9E3779B97F4A7C15ull + 1};
  std::uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return z == 0 ? 1 : z;
}

}  // namespace obscured_detail

namespace {
// XOR undoes itself, so the same call with the same key both scrambles and restores. Byte i uses
// key byte i % 8: byte 9 takes key bits 8 to 15.
void Scramble(std::string& bytes, std::uint64_t key) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(bytes[i] ^ static_cast<char>(key >> ((i % 8) * 8)));
}
}  // namespace

std::optional<std::string> ObscuredText::Get() const {
  if (!hasText_) return std::nullopt;
  std::string plain = scrambled_;
  Scramble(plain, key_);
  return plain;
}

void ObscuredText::Set(std::optional<std::string> text) {
  hasText_ = text.has_value();
  key_ = obscured_detail::NextKey();
  scrambled_ = text ? std::move(*text) : std::string();
  Scramble(scrambled_, key_);
}

}  // namespace lex
