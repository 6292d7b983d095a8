// The fortune area around a spin: what a spin costs and when it cannot be had, the HUD's exit
// and the spin button while the wheel turns, a spin cut short, where prizes go before and after
// the piggy bank breaks, the breaking itself, and saves that fail.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/world/collider2d.h"
#include "fortune_fixture.h"
#include "ui/dialog_controller.h"

namespace {

using fortune_testing::FortuneTest;

class FortuneArea : public FortuneTest {
 protected:
  // The dialog now open, looked up by name under the dialog canvas, or nullptr when none is
  // active. DialogText uses the result unchecked, so a test asserts OpenDialog() first.
  engine::SceneObject* OpenDialog() {
    lex::DialogController* dialogs = lex::DialogController::instance.get();
    if (!dialogs || !dialogs->IsDialogActive()) return nullptr;
    return game.runtime.FindPath("DialogCanvas")->Find(dialogs->CurrDialogName());
  }
  std::string DialogText() { return lex::TextUtils::GetText(OpenDialog()->Find("desc_text")); }
  void Tap(const std::string& path) { Find(path)->GetComponent<engine::Button>()->Click(); }
  // Reads the button's own flag, so a hidden parent would not show here.
  bool ExitShown() { return game.runtime.FindPath("HUDCanvas/FortuneHUD/fortune_exit")->ActiveSelf(); }
};

TEST_F(FortuneArea, ASpinWithNoneHeldOpensTheNoSpinsDialogAndChangesNothing) {
  Open();
  Tap("wheel_group/spin_button");
  game.Frames(2);
  ASSERT_NE(OpenDialog(), nullptr);
  EXPECT_EQ(DialogText(), lex::TextUtils::GetLocalText("NO_FORTUNE_SPINS_DESC"));
  EXPECT_FALSE(Wheel().currentlyAnimating);
  EXPECT_EQ(Record().TotalSpinsFromStart(), 0);
}

TEST_F(FortuneArea, WhileTheWheelTurnsTheExitHidesAndTheSpinButtonDoesNothing) {
  // Two spins are held, so the second tap and the direct Spin(3) still have one to spend: the
  // running spin is what stops them, not an empty count.
  SetRecord(2, 0);
  Open();
  EXPECT_TRUE(ExitShown());
  Tap("wheel_group/spin_button");
  Seconds(4);
  ASSERT_TRUE(Wheel().IsFortuneRotating());
  EXPECT_FALSE(ExitShown());
  Tap("wheel_group/spin_button");
  Wheel().Spin(3);
  EXPECT_EQ(Record().FortuneSpins(), 1);
  EXPECT_EQ(Record().TotalSpinsFromStart(), 1);
  ASSERT_TRUE(SpinEnded());
  EXPECT_TRUE(ExitShown());
  // The spin button was tapped twice, yet each of these sounds counts one: a refused tap makes no
  // click either.
  for (const char* heard : {"Button", "Wheel/heaven_open", "Wheel/wheel_spin", "Wheel/fortune_win", "Coins"})
    EXPECT_EQ(Played(heard), 1) << heard;
  EXPECT_GT(Played("Wheel/pointer_tick"), 40);  // about one a slot over five turns
}

TEST_F(FortuneArea, ASpinCutShortIsPaidOnceWhenTheAreaOpensAgainEvenAfterARestart) {
  SetRecord(1, 0);
  Open();
  Wheel().Spin(5);  // 750
  Seconds(5);
  ASSERT_TRUE(Wheel().IsFortuneRotating());
  area->SetActive(false);  // the player leaves, or the game closes, mid-spin
  // By mid-spin the spin is already spent but its prize is not yet paid. The pending slot bridges
  // the two, and it has to be on the device by now to survive the reread below.
  EXPECT_EQ(Record().FortuneSpins(), 0);
  EXPECT_EQ(Record().PiggyCoinsNum(), 0);

  lex::CommonData::SetSettingsPrefs(lex::SettingsDB::GetSettings());  // a new run reads the device copy
  EXPECT_EQ(Record().PendingPrizeSlot(), 5);
  Open();
  EXPECT_EQ(Record().PiggyCoinsNum(), 750);
  EXPECT_EQ(Record().PendingPrizeSlot(), lex::UserFortuneData::kNoPendingPrize);
  EXPECT_FALSE(Wheel().currentlyAnimating);
  EXPECT_TRUE(ExitShown());
  // A second visit finds the pending slot cleared, so the total stays 750 and does not become
  // 1500.
  area->SetActive(false);
  Open();
  EXPECT_EQ(Record().PiggyCoinsNum(), 750);
}

TEST_F(FortuneArea, PrizesFillTheIntactPiggyBankAndGoToTheCoinsOnceItIsBroken) {
  SetRecord(1, 40);
  const float coins = Coins();
  Open();
  EXPECT_EQ(SpinTo(6), "+1500");
  ASSERT_TRUE(SpinEnded());
  EXPECT_EQ(Coins(), coins);
  EXPECT_EQ(Record().PiggyCoinsNum(), 1540);
  EXPECT_EQ(lex::TextUtils::GetText(Find("piggy_bank/piggy_coins")), "1540");

  area->SetActive(false);
  SetRecord(1, 0, true);
  Open();
  EXPECT_FALSE(Shown("piggy_bank"));
  EXPECT_EQ(SpinTo(6), "+1500");
  ASSERT_TRUE(SpinEnded());
  EXPECT_EQ(Coins(), coins + 1500);
  EXPECT_EQ(Record().PiggyCoinsNum(), 0);
}

TEST_F(FortuneArea, TheCoinDropsIntoThePiggyBanksSlotOrShrinksAwayWhereThereIsNone) {
  SetRecord(2, 0);
  Open();
  // Spins to slot 0, waits for the coin to appear under pig_special_coin and returns the game
  // seconds until it is gone. The 3 s limit makes a coin that never goes fail the time checks
  // below instead of hanging the test.
  auto droppedCoinGoes = [this] {
    EXPECT_FALSE(SpinTo(0).empty());
    EXPECT_TRUE(RunUntil([this] { return Find("pig_special_coin")->ChildCount() == 1; }, 3));
    double seconds = 0;
    while (Find("pig_special_coin")->ChildCount() > 0 && seconds < 3) {
      game.runtime.AdvanceFrame(dt);
      seconds += dt;
    }
    EXPECT_TRUE(SpinEnded());
    return seconds;
  };
  EXPECT_LT(droppedCoinGoes(), 1.1) << "it goes as it reaches the slot";
  // Only the collider goes off; the bank itself stays active. The limits leave a gap, under 1.1 s
  // with the slot and over 1.2 s without, so one ending cannot pass for the other.
  Find("piggy_bank")->GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
  const double alone = droppedCoinGoes();
  EXPECT_GT(alone, 1.2);
  EXPECT_LT(alone, 1.6) << "without a slot to fall into it shrinks away";
}

TEST_F(FortuneArea, BreakingThePiggyBankAsksFirstThenPaysItsCoinsOnce) {
  SetRecord(0, 2350);
  const float coins = Coins();
  Open();
  Tap("piggy_bank");
  game.Frames(2);
  ASSERT_NE(OpenDialog(), nullptr);
  EXPECT_NE(DialogText().find("2350"), std::string::npos) << DialogText();
  EXPECT_EQ(Coins(), coins);
  OpenDialog()->Find("buttons/green_button")->GetComponent<engine::Button>()->Click();
  // No frame has run since the click: the coins are paid at once, and the 3 s below are for the
  // breaking to play out.
  EXPECT_EQ(Coins(), coins + 2350);
  EXPECT_TRUE(Record().IsPiggyBroke());
  EXPECT_EQ(Record().PiggyCoinsNum(), 0);
  Seconds(3);
  EXPECT_FALSE(Shown("piggy_bank"));
  EXPECT_EQ(Played("Wheel/piggy_break"), 1);
  Wheel().BreakPiggyBank();  // a second tap that slipped through pays nothing
  EXPECT_EQ(Coins(), coins + 2350);
}

TEST_F(FortuneArea, AnEmptyPiggyBankCannotBeBroken) {
  Open();
  Tap("piggy_bank");
  game.Frames(2);
  EXPECT_EQ(OpenDialog(), nullptr);
  // The direct call goes past the tap and its dialog, so the wheel has to refuse an empty bank by
  // itself.
  Wheel().BreakPiggyBank();
  EXPECT_FALSE(Record().IsPiggyBroke());
  EXPECT_TRUE(Shown("piggy_bank"));
}

TEST_F(FortuneArea, ASpinOrABreakThatCannotBeSavedIsNotSpentAndSaysSo) {
  SetRecord(1, 900);
  const float coins = Coins();
  Open();
  prefs->failWrites = true;
  Wheel().Spin(2);
  // The record in memory must stay as it was, too: no spin taken, none counted and no prize
  // pending.
  EXPECT_EQ(Record().FortuneSpins(), 1);
  EXPECT_EQ(Record().TotalSpinsFromStart(), 0);
  EXPECT_EQ(Record().PendingPrizeSlot(), lex::UserFortuneData::kNoPendingPrize);
  EXPECT_FALSE(Wheel().currentlyAnimating);
  game.Frames(2);
  ASSERT_NE(OpenDialog(), nullptr);
  EXPECT_EQ(DialogText(), lex::TextUtils::GetLocalText("FORTUNE_NOT_SAVED"));

  Wheel().BreakPiggyBank();
  EXPECT_FALSE(Record().IsPiggyBroke());
  EXPECT_EQ(Record().PiggyCoinsNum(), 900);
  EXPECT_EQ(Coins(), coins);

  prefs->failWrites = false;
  // The refused spin is still there to use once writes work again; 250 is the prize of slot 2.
  EXPECT_EQ(SpinTo(2), "+250");
}

}  // namespace
