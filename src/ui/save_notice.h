#pragma once
// SaveNotice: a small, calm note near the bottom of the screen while the player's progress
// cannot be saved everywhere: when it cannot reach the cloud (it stays on the device and goes
// up with a later save), or, worse, when the device itself refuses it. It tells the worse of the
// two that holds and goes by itself once saving works again. It lives on its own canvas, above
// the screens and below nothing a player must read, built from "ui/save_notice" when first
// needed, and catches no touches.
namespace lex {

class SaveNotice {
 public:
  SaveNotice() = delete;

  static constexpr const char* TEMPLATE = "ui/save_notice";
  enum class Store { Cloud, Disk };

  // The outcome of the latest save to that store.
  static void Report(Store store, bool saved);
  // The key of the text shown, or nullptr while every save works.
  static const char* ShownKey();
  // Forgets what was reported (a new game, a test).
  static void Reset();

 private:
  static void Refresh();
  static inline bool cloudFailing_ = false;
  static inline bool diskFailing_ = false;
};

}  // namespace lex
