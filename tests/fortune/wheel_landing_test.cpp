// The wheel as the player sees it turn: the torque of each slot brings the physical wheel to rest
// on that slot, read back from its angle, at any frame rate; the prize read is the one paid.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/ui/button.h"
#include "fortune/spin_button.h"
#include "fortune/wheel_body.h"
#include "fortune_fixture.h"

namespace {

using fortune_testing::FortuneTest;
using lex::FortuneWheelManager;

// Slot under the pointer for the wheel's rotation as it stands.
int SlotUnderPointer(const FortuneWheelManager& wheel) {
  // fmod keeps the sign, so a negative rotation is first brought into 0 to 360. Slots count
  // against the rotation, hence 360 - z: a rotation of -90 becomes 270 and reads as 90 degrees,
  // slot 2. An unturned wheel reads 360, which is slot 0 again.
  float z = std::fmod(wheel.fortuneWheel->LocalRotation(), 360.0f);
  if (z < 0) z += 360;
  return FortuneWheelManager::GetItemIndByDeg(8, 360 - z);
}

class WheelLanding : public FortuneTest, public testing::WithParamInterface<int> {};

TEST_P(WheelLanding, TheTorqueOfEverySlotBringsTheWheelToRestOnIt) {
  dt = 1.0 / GetParam();
  SetRecord(8, 0);
  FortuneWheelManager& wheel = Open();
  int piggy = 0;
  // One spin is held for each of the eight slots. SpinEnded must hold before the next round, since
  // a spin asked for while the wheel is still busy is ignored.
  for (int slot = 0; slot < 8; ++slot) {
    const std::string prize = "+" + std::to_string(wheel.coinItems[slot]);
    EXPECT_EQ(SpinTo(slot), prize) << "slot " << slot << " at " << GetParam() << " fps";
    EXPECT_EQ(SlotUnderPointer(wheel), slot);
    ASSERT_TRUE(SpinEnded());
    piggy += wheel.coinItems[slot];
    EXPECT_EQ(Record().PiggyCoinsNum(), piggy) << "the prize read back is the one paid";
  }
  EXPECT_EQ(Record().FortuneSpins(), 0);
  EXPECT_EQ(Record().TotalSpinsFromStart(), 8);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, WheelLanding, testing::Values(30, 60, 144),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "fps"; });

TEST_F(FortuneTest, ASpinEndsAtTheSameAngleToTheBitAtEveryFrameRate) {
  SetRecord(3, 0);
  FortuneWheelManager& wheel = Open();
  std::vector<float> angles;
  // The angles are compared exactly, without a tolerance. One wheel makes all three spins, so
  // neither the frame time nor the spin before may leave a trace in where it stops.
  for (double fps : {30.0, 144.0, 47.0}) {
    dt = 1.0 / fps;
    EXPECT_EQ(SpinTo(3), "+350");
    angles.push_back(wheel.fortuneWheel->LocalRotation());
    ASSERT_TRUE(SpinEnded());
  }
  EXPECT_EQ(angles[0], angles[1]);
  EXPECT_EQ(angles[0], angles[2]);
}

TEST_F(FortuneTest, TheWheelStopsWhereItsAngleSaysEvenWhenThatIsNotTheSlotAimedAt) {
  SetRecord(1, 0);
  FortuneWheelManager& wheel = Open();
  *wheel.startWheelRotation += 90;  // a wheel set up two slots off lands two slots off
  wheel.Spin(0);
  ASSERT_TRUE(RunUntil([this] { return Shown("win_text"); }));
  // 90 degrees is two slots of 45, and two back from slot 0 in a ring of eight is 6. The text and
  // the payment must both follow this slot, not the 0 asked for.
  const int landed = SlotUnderPointer(wheel);
  EXPECT_EQ(landed, 6);
  EXPECT_EQ(WinText(), "+" + std::to_string(wheel.coinItems[landed]));
  ASSERT_TRUE(SpinEnded());
  EXPECT_EQ(Record().PiggyCoinsNum(), wheel.coinItems[landed]);
}

TEST_F(FortuneTest, TheFirstThreeSpinsOfEveryPlayerFollowTheScript) {
  SetRecord(3, 0);
  Open();
  // Goes through the button, which chooses the slot itself, where SpinTo names one. The checks are
  // EXPECT because gtest's ASSERT cannot stand in a lambda that returns a value.
  auto tapSpin = [this] {
    Find("wheel_group/spin_button")->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(RunUntil([this] { return Shown("win_text"); }));
    std::string prize = WinText();
    EXPECT_TRUE(SpinEnded());
    return prize;
  };
  EXPECT_TRUE(testing::Value(tapSpin(), testing::AnyOf("+100", "+250", "+350")));
  EXPECT_EQ(tapSpin(), "+2000");
  EXPECT_TRUE(testing::Value(tapSpin(), testing::AnyOf("+500", "+750")));
}

TEST(SpinButtonChoice, ScriptedSlotsThenTheProbabilityTable) {
  testing_support::GameRuntime game;
  auto* holder = game.runtime.CreateObject("wheel");
  auto* wheel = holder->AddComponent<FortuneWheelManager>();
  wheel->SeedRandom(12345);
  std::set<int> first, third, later;
  // The first argument is the number of spins already made: 0, 1 and 2 are scripted, 3 and up use
  // the table. The fixed seed repeats the same draws in each run, so finding all eight slots in
  // the last set is not left to luck.
  for (int i = 0; i < 300; ++i) {
    first.insert(lex::SpinButton::ChooseSlot(0, *wheel));
    third.insert(lex::SpinButton::ChooseSlot(2, *wheel));
    later.insert(lex::SpinButton::ChooseSlot(3 + i, *wheel));
    EXPECT_EQ(lex::SpinButton::ChooseSlot(1, *wheel), 7);
  }
  EXPECT_EQ(first, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(third, (std::set<int>{4, 5}));
  EXPECT_EQ(later, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
