/*
 * Checks what things cost, how coins are spent and how remote configuration changes the static
 * values in Prices. BuyProduct either takes the full price from the current record or leaves it
 * alone and offers an advert, whose reward then goes through the normal save to the device and the
 * cloud. Remote texts are parsed one by one, and a text that does not fit its key leaves the
 * present value in place. Since these values are static, tests give them a known start through
 * ScopedValue before changing them.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "player/cloud_fixture.h"
#include "player/prices.h"
#include "ui/dialog_controller.h"

namespace lex {
namespace {

using testing_support::ScopedValue;

class PricesTest : public testing_support::CloudFixture {};

// The price is worked out from the current record at each call, so a change of IsVIP takes effect
// at once: 10 becomes 5.
TEST_F(PricesTest, AVIPPlayerPaysHalfForAClue) {
  SignIn();
  EXPECT_EQ(Prices::GetCluePrice(), 10.0f);
  CommonData::dbUser->SetIsVIP(true);
  EXPECT_EQ(Prices::GetCluePrice(), 5.0f);
}

// A balance equal to the price is enough, and 10 - 10 leaves 0. With 9 coins the purchase is
// refused and nothing is taken.
TEST_F(PricesTest, BuyingSpendsTheExactBalanceButNotMore) {
  SignIn()->SetCoins(10);
  EXPECT_TRUE(Prices::BuyProduct(10));
  EXPECT_EQ(CommonData::dbUser->Coins(), 0.0f);

  CommonData::dbUser->SetCoins(9);
  EXPECT_FALSE(Prices::BuyProduct(10));
  EXPECT_EQ(CommonData::dbUser->Coins(), 9.0f);
}

// The refused purchase opens the offer, its button shows the advert, and the finished advert pays
// 3 + 20 = 23.
TEST_F(PricesTest, TooFewCoinsOfferAnAdvertThatPaysTwentyAndSavesEverywhere) {
  MakeUi();
  testing_support::CountingAdverts& adverts = InstallAdverts();
  SignIn()->SetCoins(3);
  EXPECT_FALSE(Prices::BuyProduct(10));
  engine::SceneObject* offer = DialogController::instance->dialogCanvas->Find("video_w_effect");
  ASSERT_TRUE(offer);
  offer->Find("button_container/buy_button")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(adverts.rewardedShown, 1);
  // The advert finishes on another thread, so the reward is checked only after Settle has let the
  // game do its part.
  adverts.CompleteFromAnotherThread();
  Settle();
  EXPECT_EQ(CommonData::dbUser->Coins(), 23.0f);
  EXPECT_NE(Store().Get("User")->find(R"("Coins":23.0)"), std::string::npos);
  EXPECT_EQ(backend->Node("Users/u1")["Coins"], 23.0);
}

TEST_F(PricesTest, RemoteValuesParseAsTheirKindOrKeepTheCurrentValue) {
  ScopedValue clue(Prices::CLUE_PRICE, 10.0f);
  ScopedValue help(Prices::HELP_IF_WRONG_3_TIMES, false);
  ScopedValue daily(Prices::DAILY_LEVEL_MULTIPLIER, 0.2f);
  ScopedValue modulo(Prices::INTERSTITIAL_MODULO, 4);
  ScopedValue code(Prices::INVITE_URL_CODE, std::string());
  struct Case {
    RemoteConfigKeys key;
    const char* text;
    bool applied;
  };
  // The clue price accepts whole numbers only although it is stored as a float, booleans ignore
  // case, "nan" is not a usable multiplier and a modulo of 0 is refused.
  const Case cases[] = {
      {RemoteConfigKeys::clue_price, "12.5", false},
      {RemoteConfigKeys::clue_price, "12", true},
      {RemoteConfigKeys::help_if_wrong_3_times, "yes", false},
      {RemoteConfigKeys::help_if_wrong_3_times, "TrUe", true},
      {RemoteConfigKeys::daily_level_multiplier, "0.35", true},
      {RemoteConfigKeys::daily_level_multiplier, "nan", false},
      {RemoteConfigKeys::ads_interstitial_modulo, "0", false},
      {RemoteConfigKeys::invite_url_code, "abc", true},
  };
  // The cases run in order on the same values, so "nan" arrives after 0.35 and must leave it
  // standing.
  for (const Case& c : cases) EXPECT_EQ(Prices::ApplyRemoteValue(c.key, c.text), c.applied) << c.text;
  EXPECT_EQ(Prices::CLUE_PRICE, 12.0f);
  EXPECT_TRUE(Prices::HELP_IF_WRONG_3_TIMES);
  EXPECT_EQ(Prices::DAILY_LEVEL_MULTIPLIER, 0.35f);
  EXPECT_EQ(Prices::INTERSTITIAL_MODULO, 4);
  EXPECT_EQ(Prices::INVITE_URL_CODE, "abc");
}

TEST_F(PricesTest, RemoteTuningAppliesEachKeyOnItsOwnAndNothingBeforeTheFetch) {
  ScopedValue start(Prices::START_COINS, 50);
  ScopedValue word(Prices::WORD_COINS, 2.0f);
  ScopedValue exp(Prices::MIN_BRAIN_EXP, 70);
  // One refused key must not stop the others: word_coins refuses the fraction 2.5 and stays at 2,
  // while start_coins and min_brain_exp change.
  backend->config = {{"start_coins", "80"}, {"word_coins", "2.5"}, {"min_brain_exp", "100"}, {"clue_price", ""}};
  Prices::ApplyRemoteValues();
  EXPECT_EQ(Prices::START_COINS, 50);  // not fetched yet

  database->RemoteConfigFetch();
  Settle();
  ASSERT_TRUE(DatabaseManager::isRemoteConfigFetched);
  Prices::ApplyRemoteValues();
  EXPECT_EQ(Prices::START_COINS, 80);
  EXPECT_EQ(Prices::WORD_COINS, 2.0f);
  EXPECT_EQ(Prices::MIN_BRAIN_EXP, 100);
  EXPECT_EQ(Prices::CLUE_PRICE, 10.0f);
}

}  // namespace
}  // namespace lex
