// The heads-up display's counter, fly-ins, brain bar, buttons, spin count and promotion icons.
#include <fstream>
#include <sstream>

#include "ui/screen_controller.h"
#include "backend/custom_dialog.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "player/brain_data.h"
#include "player/cloud_fixture.h"
#include "player/prices.h"
#include "player/settings_db.h"
#include "ui/dialog_controller.h"
#include "app/hud_controller.h"
#include "ui/text_utils.h"
#include "ui/ui_fixture.h"

namespace lex {
namespace {

using HUDTypes = HUDController::HUDTypes;
using engine::SceneObject;

// Calls the heads-up display directly or through the player's data, steps the game, and checks the
// copies in flight, the sounds played and the texts at the end. Flying pictures are short-lived
// children of HUDCanvas, so they are counted frame by frame while the animation runs. The recorder
// is handed over to platform::Sound, and the fixture keeps a plain pointer to read it. The current
// screen is static, so tests that change it set it back to AuthCanvas.
class HUDEffectsTest : public testing_support::CloudFixture {
 protected:
  HUDEffectsTest() {
    MakeUi();
    auto recorder = std::make_unique<ui_testing::RecordingSound>();
    sound = recorder.get();
    platform::Sound::Install(std::move(recorder));
  }
  HUDController& hud() { return *HUDController::instance; }
  // The path is relative to the group. A null result is meaningful, as several tests use it to
  // check that something has gone.
  SceneObject* In(HUDTypes group, const std::string& path) { return hud().GetHUD(group)->Find(path); }
  int Copies(const std::string& name) {
    int count = 0;
    // Looks at direct children of the canvas only, and leaves out those already marked for
    // destruction, which would inflate the count.
    for (SceneObject* child : hud().HUDCanvas->Children()) count += child->Name() == name && !child->IsDestroyPending();
    return count;
  }
  // The most copies of `name` in flight at once during `seconds`.
  int MostInFlight(const std::string& name, double seconds) {
    int most = 0;
    // Samples after every frame of a sixtieth of a second and keeps the peak, not a sum, so a copy
    // that flies for many frames counts once.
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      game.Frames(1);
      most = std::max(most, Copies(name));
    }
    return most;
  }
  int Played(const std::string& name) { return int(std::count(sound->played.begin(), sound->played.end(), name)); }
  float Fill() { return In(HUDTypes::SpecialButtons, "brain/brain_fill")->GetComponent<engine::Image>()->fillAmount; }

  ui_testing::RecordingSound* sound = nullptr;
};

TEST_F(HUDEffectsTest, AtMostSixCoinsFlyAndTheLabelShowsTheWholeCoins) {
  struct Case {
    float coins;
    int flying;
    const char* label;
  };
  // 250 coins are capped at six copies, while two coins get one each. Half a coin rounds down to
  // no copy and "+0", yet the sound still plays once.
  for (const Case& c : {Case{250, 6, "+250"}, Case{2, 2, "+2"}, Case{0.5f, 0, "+0"}}) {
    sound->played.clear();
    hud().AddCoinAnim(c.coins);
    EXPECT_EQ(MostInFlight("coin_fly", 1.5), c.flying) << c.coins;
    EXPECT_EQ(Played("Coins"), 1) << c.coins;
    SceneObject* label =
        hud().GetHUD(HUDTypes::CoinsContainer)->Find("num_of_coins_container/num_of_coins_anim/coins_text");
    ASSERT_TRUE(label) << c.coins;
    EXPECT_EQ(TextUtils::GetText(label), c.label);
    game.Seconds(2.5);  // the label goes
  }
}

TEST_F(HUDEffectsTest, CoinsAddedWithoutAnimationStillSlideTheCounter) {
  SignIn()->SetCoins(40);
  PlayerAPI::AddCoins(5, false, false);
  game.Frames(30);
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::CoinsContainer, "coins_text")), "45");
  EXPECT_EQ(Played("Coins"), 0);
  // The counter sets off from 45 towards 25 and is still on its way when the balance of 12
  // arrives; it must end on 12.
  PlayerAPI::AddCoins(-20, true, false);  // spending never flies coins
  PlayerAPI::SetCoins(12);                // a newer balance takes over the one still counting
  game.Frames(60);
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::CoinsContainer, "coins_text")), "12");
  EXPECT_EQ(Played("Coins"), 0);
}

TEST_F(HUDEffectsTest, BrainPointsFlyOneToThreeCopiesAndLabelThePoints) {
  struct Case {
    int points;
    int flying;
  };
  BrainData brain(0, 0, 0, 100, 0, 0, 2);
  // At least one copy flies even for 0 points, and 7 points are held to three.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{7, 3}}) {
    hud().StartCoroutine(hud().AddBrainsAnimIE(c.points, brain));
    EXPECT_EQ(MostInFlight("brain_fly", 1.7), c.flying) << c.points;
    SceneObject* label =
        In(HUDTypes::SpecialButtons, "brain/brain_icon/num_of_coins_container/num_of_coins_anim/coins_text");
    ASSERT_TRUE(label) << c.points;
    EXPECT_EQ(TextUtils::GetText(label), "+" + std::to_string(c.points));
    game.Seconds(3);
    // The label has to be gone before the next case, or that case could read the old text.
    EXPECT_FALSE(In(HUDTypes::SpecialButtons, "brain/brain_icon/num_of_coins_container"));
  }
}

TEST_F(HUDEffectsTest, TheBrainBarShowsPointsOrAPendingGift) {
  // With no brain data the bar falls back to zero points and shows no gift.
  hud().UpdateBrain(std::nullopt);
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::SpecialButtons, "brain/brain_points")), "0");
  EXPECT_FALSE(In(HUDTypes::SpecialButtons, "brain/gift")->ActiveSelf());

  hud().UpdateBrain(BrainData(0, 0, 0, 100, 0, 0, 1));  // 100 points are level 2: a gift waits
  EXPECT_TRUE(In(HUDTypes::SpecialButtons, "brain/gift")->ActiveSelf());
  EXPECT_FALSE(In(HUDTypes::SpecialButtons, "brain/brain_points")->ActiveSelf());
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::SpecialButtons, "brain/gift/level")), "1");
  EXPECT_EQ(Fill(), 0.0f);

  // The 42 points mean that level 2 begins at a total of 77, since 119 - 77 = 42, and 42 / 84
  // fills half the bar.
  hud().UpdateBrain(BrainData(0, 0, 0, 119, 0, 0, 2));  // 42 of level 2's 84
  game.Seconds(1.5);
  EXPECT_NEAR(Fill(), 0.5f, 1e-4);
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::SpecialButtons, "brain/brain_points")), "42");

  // The second argument is the total to count from: 98 - 77 = 21 and 21 / 84 = 0.25, which must
  // show before any frame has run. The end is 140 - 77 = 63, and 63 / 84 = 0.75.
  hud().UpdateBrain(BrainData(0, 0, 0, 140, 0, 0, 2), 98);  // from 21 to 63 points
  EXPECT_NEAR(Fill(), 0.25f, 1e-4);
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::SpecialButtons, "brain/brain_points")), "21");
  game.Seconds(3.5);
  EXPECT_NEAR(Fill(), 0.75f, 1e-4);
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::SpecialButtons, "brain/brain_points")), "63");
}

TEST_F(HUDEffectsTest, ThePiggyBarShowsAboveAThousandCoinsOfAnIntactPiggyBank) {
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  // A reference into the installed settings, so the changes made in the loop are what
  // SetFortuneIcon reads. Installing other settings later would leave it behind.
  UserFortuneData& fortune = CommonData::settingsPrefs->GetUserFortuneData();
  SceneObject* bar = hud().GetFortuneHUD()->Find("promotion_bar");
  struct Case {
    int coins;
    bool broke;
    bool shown;
  };
  // The limit itself does not count: 1000 coins hide the bar and 1001 show it. A broken bank hides
  // it however many coins it holds.
  for (const Case& c : {Case{1000, false, false}, Case{1001, false, true}, Case{5000, true, false}}) {
    fortune.SetPiggyCoinsNum(c.coins);
    fortune.SetIsPiggyBroke(c.broke);
    hud().SetFortuneIcon();
    EXPECT_EQ(bar->ActiveSelf(), c.shown) << c.coins;
  }
}

TEST_F(HUDEffectsTest, TheVideoButtonPaysItsCoinsAfterTheAdvert) {
  testing_support::CountingAdverts& adverts = InstallAdverts();
  SignIn()->SetCoins(1);
  hud().MapHUD();
  hud().SetVideoButton();
  hud().SetVideoButton();  // replaced, not added to
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::VideoButton, "coins_container/coins_text")), "+10");
  hud().GetHUD(HUDTypes::VideoButton)->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(adverts.rewardedShown, 1);
  // The advert reports from another thread, so the coins are only checked after Settle has given
  // the game frames to take the result up.
  adverts.CompleteFromAnotherThread();
  Settle();
  // 1 + 10 paid once; had the second SetVideoButton added a listener, the button would have acted
  // twice.
  EXPECT_EQ(CommonData::dbUser->Coins(), 11.0f);
  EXPECT_EQ(Played("Coins"), 1);
}

TEST_F(HUDEffectsTest, SpinsShowTheirCountAndFlyInOnTheFortuneArea) {
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  hud().FortuneHUD();
  // The screen decides whether spins fly. Here a gain of two sends a single copy, and on the maps
  // below a gain sends none, although the spins are still added.
  ScreenController::currScreen = ScreenController::Screens::FortuneArea;
  UserFortuneData::ChangeFortuneSpin(2);
  EXPECT_EQ(MostInFlight("spin_fly", 1.5), 1);
  game.Seconds(1);
  EXPECT_EQ(TextUtils::GetText(In(HUDTypes::FortuneHUD, "spins_container/spins_text")), "2");
  ScreenController::currScreen = ScreenController::Screens::Maps;
  UserFortuneData::ChangeFortuneSpin(1);
  EXPECT_EQ(MostInFlight("spin_fly", 1.5), 0);
  ScreenController::currScreen = ScreenController::Screens::AuthCanvas;
}

TEST_F(HUDEffectsTest, APromotionIconCountsDownAndGoesWhenItsHoursRunOut) {
  // Borrows a generated picture, since the icon only needs bytes that decode as an image.
  std::ifstream png(std::string(LEXICARTA_GENERATED_DIR) + "/Images/Maps/level_node.png", std::ios::binary);
  std::stringstream bytes;
  bytes << png.rdbuf();
  backend->files["/icons/sale.png"] = bytes.str();
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  // Seen 47 h 54 min 51 s ago, so 5 min 9 s are left of 48 hours. After 1.1 more seconds the text
  // starts with "0:5:"; the seconds are left out of the comparison because they depend on the
  // frame.
  const double shownAt = backend->timeMs - (47 * 3600 + 54 * 60 + 51) * 1000.0;
  CommonData::settingsPrefs->GetPromotionSeenTime()["Sale"] = shownAt;
  DialogController::instance->shownPromoNames.push_back("Sale");
  ScreenController::currScreen = ScreenController::Screens::Maps;

  CustomDialog sale;
  sale.title = "Sale";
  sale.icon = std::string(testing_support::FakeBackend::kBaseUrl) + "/icons/sale.png";
  hud().AddPromotionEventButtons(sale);
  game.Seconds(1.1);
  SceneObject* icon = In(HUDTypes::SpecialButtons, "Sale");
  ASSERT_TRUE(icon);
  EXPECT_EQ(CommonData::settingsPrefs->GetPromotionSeenTime().at("Sale"), shownAt);  // the first time stays
  EXPECT_EQ(TextUtils::GetText(icon->Find("promotion_bar/promotion_text")).substr(0, 4), "0:5:");

  // Six minutes outlast the time left. The name has to leave the shown list together with the
  // icon, or the list would still hold a promotion no longer on display.
  game.Seconds(6 * 60);
  EXPECT_FALSE(In(HUDTypes::SpecialButtons, "Sale"));
  EXPECT_TRUE(DialogController::instance->shownPromoNames.empty());
  ScreenController::currScreen = ScreenController::Screens::AuthCanvas;
}

TEST_F(HUDEffectsTest, APromotionWhosePictureNeverArrivesStaysOutOfTheDisplay) {
  CustomDialog sale;
  sale.title = "Broken";
  sale.icon = std::string(testing_support::FakeBackend::kBaseUrl) + "/icons/missing.png";
  // The backend has no such file, so the download fails and the icon never moves into the group of
  // buttons.
  hud().AddPromotionEventButtons(sale);
  Settle(5);
  EXPECT_FALSE(In(HUDTypes::SpecialButtons, "Broken"));
  sale.icon = "";
  hud().AddPromotionEventButtons(sale);
  // Copies looks on the canvas itself, where an icon waits for its picture, while In above looks
  // in the group it joins afterwards. An empty address adds no second one.
  EXPECT_EQ(Copies("Broken"), 1);  // only the first, still waiting for its picture
}

TEST_F(HUDEffectsTest, TappingAPromotionIconOpensItsDialogAndTheLoadingDialogAlwaysCloses) {
  std::ifstream png(std::string(LEXICARTA_GENERATED_DIR) + "/Images/Maps/level_node.png", std::ios::binary);
  std::stringstream bytes;
  bytes << png.rdbuf();
  backend->files["/icons/sale.png"] = bytes.str();
  // The dialog's picture is served apart from the icon's, so that it can be taken away later while
  // the icon stays.
  backend->files["/sale.png"] = bytes.str();
  SignIn();
  CustomDialog sale;
  sale.title = "Sale";
  sale.show = true;
  sale.icon = std::string(testing_support::FakeBackend::kBaseUrl) + "/icons/sale.png";
  sale.image = std::string(testing_support::FakeBackend::kBaseUrl) + "/sale.png";
  hud().AddPromotionEventButtons(sale);
  Settle();
  SceneObject* icon = In(HUDTypes::SpecialButtons, "Sale");
  ASSERT_TRUE(icon);
  hud().MapHUD();
  icon->GetComponent<engine::Button>()->Click();
  game.Seconds(3);
  EXPECT_FALSE(DialogController::instance->dialogCanvas->Find("loading_dialog"));
  EXPECT_TRUE(DialogController::instance->dialogCanvas->Find("custom_dialog"));
  // The button has to accept taps again after the dialog has opened, or the promotion could be
  // opened only once.
  EXPECT_TRUE(icon->GetComponent<engine::Button>()->interactable);

  // From here the icon still works but its dialog cannot load its picture. This failing path must
  // also close the loading dialog and free the button, or the player would be stuck behind it.
  backend->files.erase("/sale.png");
  DialogController::instance->CloseAllDialogs();
  Settle();
  icon->GetComponent<engine::Button>()->Click();
  game.Seconds(3);
  EXPECT_FALSE(DialogController::instance->dialogCanvas->Find("loading_dialog")) << "even when the picture does not come";
  EXPECT_TRUE(icon->GetComponent<engine::Button>()->interactable);
}

}  // namespace
}  // namespace lex
