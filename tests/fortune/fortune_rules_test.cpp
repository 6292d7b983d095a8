// The rules behind a spin that need no wheel: the angle-to-slot reading, the probability walk
// and the torque of each slot.
#include <gtest/gtest.h>

#include <vector>

#include "fortune/fortune_wheel_manager.h"
#include "fortune/spin_button.h"

namespace {

using lex::FortuneWheelManager;
using lex::RandomSelection;

TEST(GetItemIndByDeg, EightSlotsReadByWholeDegreesAroundEachSlot) {
  struct Case {
    float degree;
    int slot;
  } cases[] = {{0, 0},   {0.4f, 0}, {10, 0},  {22.6f, 0}, {23, 1},   {44.9f, 1}, {67, 1},
               {68, 2},  {180, 4},  {337, 7}, {338, 0},   {350, 0},  {359.9f, 0}, {360, 0}};
  for (const Case& c : cases) EXPECT_EQ(FortuneWheelManager::GetItemIndByDeg(8, c.degree), c.slot) << c.degree;
}

TEST(GetItemIndByDeg, EndsForAnyNumberOfSlotsAndReadsEachSlotAtItsCentre) {
  for (int n : {1, 3, 5, 7, 9, 11, 13, 24, 360, 1000}) {
    const double sector = 360.0 / n;
    // It reads whole degrees, so it tells slots apart only while they are a degree wide.
    for (int slot = 1; n <= 360 && slot < n; slot += std::max(1, n / 10))
      EXPECT_EQ(FortuneWheelManager::GetItemIndByDeg(n, static_cast<float>(slot * sector + sector * 0.25)), slot)
          << n << " slots";
    for (float degree : {0.0f, 0.5f, 179.5f, 359.99f}) {
      const int slot = FortuneWheelManager::GetItemIndByDeg(n, degree);
      EXPECT_TRUE(slot >= 0 && slot < n) << n << " slots, " << degree << " degrees";
    }
  }
  EXPECT_EQ(FortuneWheelManager::GetItemIndByDeg(0, 10), -1);
}

TEST(PickByProbability, WalksTheRunningSumAndTheLastEntryTakesOnlyARoundingRemainder) {
  const std::vector<RandomSelection>& table = lex::SpinButton::ProbabilityTable();
  EXPECT_EQ(FortuneWheelManager::PickByProbability(table, 0), 0);
  EXPECT_EQ(FortuneWheelManager::PickByProbability(table, 0.21f), 0);
  EXPECT_EQ(FortuneWheelManager::PickByProbability(table, 0.2101f), 1);
  EXPECT_EQ(FortuneWheelManager::PickByProbability(table, 0.97f), 7);
  EXPECT_EQ(FortuneWheelManager::PickByProbability(table, 1), 7);

  // 0.01 + 0.78 + 0.21 adds up in floats to just under 1: u = 1 still gives the last entry.
  const std::vector<RandomSelection> whole = {{10, 0.01f}, {11, 0.78f}, {12, 0.21f}};
  float sum = 0;
  for (const RandomSelection& s : whole) sum += s.probability;
  ASSERT_LT(sum, 1.0f);
  EXPECT_EQ(FortuneWheelManager::PickByProbability(whole, 1), 12);

  // A table that truly falls short gives nothing past its end.
  const std::vector<RandomSelection> short_ = {{1, 0.5f}, {2, 0.3f}};
  EXPECT_EQ(FortuneWheelManager::PickByProbability(short_, 0.79f), 2);
  EXPECT_EQ(FortuneWheelManager::PickByProbability(short_, 0.9f), -1);
  EXPECT_EQ(FortuneWheelManager::PickByProbability({}, 0.5f), -1);
}

TEST(TorqueFor, FiveWholeTurnsAndTwentyEightMorePerSlot) {
  EXPECT_FLOAT_EQ(FortuneWheelManager::TorqueFor(0), 1190);
  EXPECT_FLOAT_EQ(FortuneWheelManager::TorqueFor(3), 1274);
  EXPECT_FLOAT_EQ(FortuneWheelManager::TorqueFor(7), 1386);
}

}  // namespace
