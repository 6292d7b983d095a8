// UserFortuneData: the fortune-area record (spins held, the piggy bank and its coins, spins
// used since the record was made, and the prize slot of a spin paid for but not yet paid out),
// kept inside the settings record. Its two operations always act on the settings' current
// fortune record and save it through the settings.
#pragma once

#include <cstdint>

#include "backend/obscured.h"
#include "engine/event.h"

namespace lex {

class UserFortuneData {
 public:
  static constexpr const char* kRecordName = "UserFortuneData";
  static constexpr std::int32_t kNoPendingPrize = -1;

  UserFortuneData(std::int32_t fortuneSpins, bool isPiggyBroke, std::int32_t piggyCoinsNum)
      : fortuneSpins_(fortuneSpins), isPiggyBroke_(isPiggyBroke), piggyCoinsNum_(piggyCoinsNum) {}

  std::int32_t FortuneSpins() const { return fortuneSpins_; }
  void SetFortuneSpins(std::int32_t value) { fortuneSpins_ = value; }
  bool IsPiggyBroke() const { return isPiggyBroke_; }
  void SetIsPiggyBroke(bool value) { isPiggyBroke_ = value; }
  std::int32_t PiggyCoinsNum() const { return piggyCoinsNum_; }
  void SetPiggyCoinsNum(std::int32_t value) { piggyCoinsNum_ = value; }
  std::int32_t TotalSpinsFromStart() const { return totalSpinsFromStart_; }
  void SetTotalSpinsFromStart(std::int32_t value) { totalSpinsFromStart_ = value; }
  // The slot a spin was aimed at, from its payment until its prize is credited, so a spin cut
  // short (the game closed mid-spin) is paid at the next opening of the fortune area.
  std::int32_t PendingPrizeSlot() const { return pendingPrizeSlot_; }
  void SetPendingPrizeSlot(std::int32_t value) { pendingPrizeSlot_ = value; }
  // No negative spins or piggy coins.
  bool IsSound() const { return fortuneSpins_ >= 0 && piggyCoinsNum_ >= 0; }

  // Adds spins (a negative amount uses them, counting one use whatever the amount); nothing
  // while the settings are not loaded.
  static void ChangeFortuneSpin(int numToAdd);
  // Uses one spin for a spin aimed at `prizeSlot`, recorded in the same save: false when none is
  // left, or when the settings could not be saved (the spin is then still held).
  static bool UseSpinCurrency(std::int32_t prizeSlot = kNoPendingPrize);
  // Spins were added by ChangeFortuneSpin (the amount added).
  static inline engine::Event<int> spinsGained;

  static UserFortuneData ForReading() { return UserFortuneData(0, false, 0); }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("FortuneSpins", self.fortuneSpins_);
    v.Field("IsPiggyBroke", self.isPiggyBroke_);
    v.Field("PiggyCoinsNum", self.piggyCoinsNum_);
    v.Field("TotalSpinsFromStart", self.totalSpinsFromStart_);
    v.Field("PendingPrizeSlot", self.pendingPrizeSlot_);
  }

 private:
  Obscured<std::int32_t> fortuneSpins_;
  Obscured<bool> isPiggyBroke_;
  Obscured<std::int32_t> piggyCoinsNum_;
  Obscured<std::int32_t> totalSpinsFromStart_;
  Obscured<std::int32_t> pendingPrizeSlot_{kNoPendingPrize};
};

}  // namespace lex
