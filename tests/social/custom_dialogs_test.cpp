// The dialogs the operators define on the server: every filter of a record, records unfit to
// show, the automatic pass that shows them one after another, their seen times, and a picture
// that does not come.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/ui/button.h"
#include "player/cloud_fixture.h"
#include "player/custom_dialog_api.h"
#include "player/settings_db.h"
#include "social/custom_dialog_filter.h"
#include "social/social_dialogs.h"
#include "social/social_listeners.h"
#include "ui/dialog_controller.h"

namespace lex {
namespace {

using engine::SceneObject;
using testing_support::Json;

// The starting record of the table cases: a title, a picture address built from it, and show
// switched on, with each filter at its default. A case then changes one thing, so its outcome
// depends on that change alone. Where the picture has to load, Served replaces the address with
// one on the fake backend.
CustomDialog Record(const std::string& title) {
  CustomDialog record;
  record.title = title;
  record.image = "https://cdn.test/" + title + ".png";
  record.show = true;
  return record;
}

// Each case applies one setter to a fresh record and compares Passes with the expected answer for
// one set of player facts. The numeric cases come in pairs on either side of an edge, so an
// operator changed from "under" to "at most" makes one of the pair fail.
TEST(CustomDialogFilterTest, EveryFilterLetsThroughExactlyThePlayersItNames) {
  // The numbers are picked for the pairs below: 6 seen divides by 3 but not by 4, 4 wrong answers
  // divide by 2 but not by 3, and 99 coins are under 100 but not under 99. No platform flag is set
  // here, which is what the desktop case relies on.
  PlayerFacts player;
  player.level = 11;
  player.coins = 99;
  player.seenPromotionTimes = 6;
  player.questionWrongTimes = 4;
  player.appVersion = "1.0.0";
  player.currentIsland = [] { return std::string("egypt"); };
  player.isFirstLevelOnIsland = [] { return true; };
  // Copied after the common facts are filled in, so each variant differs from the base player in
  // the single fact set below. A fact added after this line would reach the base player alone.
  PlayerFacts vip = player, android = player, iphone = player, later = player;
  vip.isVIP = true;
  android.isAndroid = true;
  iphone.isIPhone = true;
  later.isFirstLevelOnIsland = [] { return false; };

  // The facts are held by reference, so the players above must outlive the table. Both are locals
  // of this test and the players are declared first, which gives that order.
  struct Case {
    const char* name;
    std::function<void(CustomDialog&)> set;
    const PlayerFacts& facts;
    bool shown;
  };
  // Level 11 passes "at level 11" by equality, while "above" is strict: 11 > 10 passes and 11 > 11
  // does not. System names match without regard to case in neither case tested on a phone; the
  // lower-case one is tried on the desktop, where it must fail.
  const Case cases[] = {
      {"plain", [](CustomDialog&) {}, player, true},
      {"not to show", [](CustomDialog& r) { r.show = false; }, player, false},
      {"Android on Android", [](CustomDialog& r) { r.os = "Android"; }, android, true},
      {"Android on an iPhone", [](CustomDialog& r) { r.os = "Android"; }, iphone, false},
      {"iOS on an iPhone", [](CustomDialog& r) { r.os = "iOS"; }, iphone, true},
      {"a named system on the desktop", [](CustomDialog& r) { r.os = "android"; }, player, false},
      {"an unknown system", [](CustomDialog& r) { r.os = "windows"; }, android, false},
      {"new land, its first level", [](CustomDialog& r) { r.newLand = "egypt"; }, player, true},
      {"new land, further on", [](CustomDialog& r) { r.newLand = "egypt"; }, later, false},
      {"another land", [](CustomDialog& r) { r.newLand = "france"; }, player, false},
      {"VIP only, for a VIP", [](CustomDialog& r) { r.showOnlyToVIP = true; }, vip, true},
      {"VIP only, for another", [](CustomDialog& r) { r.showOnlyToVIP = true; }, player, false},
      {"hidden from VIP", [](CustomDialog& r) { r.hideFromVIP = true; }, vip, false},
      {"at level 11", [](CustomDialog& r) { r.showWhenLevel = 11; }, player, true},
      {"at level 12", [](CustomDialog& r) { r.showWhenLevel = 12; }, player, false},
      {"coins under 100 at 99", [](CustomDialog& r) { r.showWhenCoinsUnder = 100; }, player, true},
      {"coins under 99 at 99", [](CustomDialog& r) { r.showWhenCoinsUnder = 99; }, player, false},
      {"above level 10 at 11", [](CustomDialog& r) { r.showWhenAboveLevel = 10; }, player, true},
      {"above level 11 at 11", [](CustomDialog& r) { r.showWhenAboveLevel = 11; }, player, false},
      {"every third seen, at 6", [](CustomDialog& r) { r.moduloTimes = 3; }, player, true},
      {"every fourth seen, at 6", [](CustomDialog& r) { r.moduloTimes = 4; }, player, false},
      {"every second wrong answer, at 4", [](CustomDialog& r) { r.questionWrongTimes = 2; }, player, true},
      {"every third wrong answer, at 4", [](CustomDialog& r) { r.questionWrongTimes = 3; }, player, false},
      {"this version", [](CustomDialog& r) { r.onlyVersion = "1.0.0"; }, player, true},
      {"another version", [](CustomDialog& r) { r.onlyVersion = "2.0.0"; }, player, false},
  };
  for (const Case& c : cases) {
    CustomDialog record = Record("r");
    c.set(record);
    EXPECT_EQ(CustomDialogFilter::Passes(record, c.facts), c.shown) << c.name;
  }
}

// WhyUnfit judges the record alone and takes no player facts, unlike Passes. A result that tests
// true means there is a reason to reject the record.
TEST(CustomDialogFilterTest, RecordsThatCannotBeShownToAnyoneAreUnfit) {
  struct Case {
    const char* name;
    std::function<void(CustomDialog&)> set;
  };
  // The title is optional, so its case clears it, while the missing picture is an empty text. The
  // icon case keeps a good picture, which shows that the icon address is checked by itself.
  const Case cases[] = {
      {"no title", [](CustomDialog& r) { r.title.reset(); }},
      {"a huge title", [](CustomDialog& r) { r.title = std::string(5000, 'x'); }},
      {"no picture", [](CustomDialog& r) { r.image = ""; }},
      {"a picture that is a local file", [](CustomDialog& r) { r.image = "file:///etc/passwd"; }},
      {"a picture address with a space", [](CustomDialog& r) { r.image = "https://cdn.test/a b.png"; }},
      {"an icon of another scheme", [](CustomDialog& r) { r.icon = "javascript:alert(1)"; }},
  };
  // The unchanged record has to be fit first. If it were rejected, every case below would pass for
  // a reason that has nothing to do with its own change.
  EXPECT_FALSE(CustomDialogFilter::WhyUnfit(Record("fine")));
  for (const Case& c : cases) {
    CustomDialog record = Record("r");
    c.set(record);
    EXPECT_TRUE(CustomDialogFilter::WhyUnfit(record)) << c.name;
  }
}

class CustomDialogsTest : public testing_support::CloudFixture {
 protected:
  // The user interface and the signed-in player exist before the settings are put in place,
  // because the tests read dialogs from the canvas and seen counts from those settings.
  CustomDialogsTest() {
    MakeUi();
    SignIn();
    CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
    // A real generated PNG is read, in binary mode so that its bytes stay unchanged, because the
    // dialogs have to receive a picture they can decode.
    std::ifstream png(std::string(LEXICARTA_GENERATED_DIR) + "/Images/UI/Items/gift.png", std::ios::binary);
    picture = std::string(std::istreambuf_iterator<char>(png), {});
  }
  // A record whose picture the backend serves.
  CustomDialog Served(const std::string& title) {
    // The address in the record and the key in the backend's files are built from the same title:
    // "Spring" is asked for and served as /Spring.png. The title goes into the address as it is,
    // so it should hold no spaces or other characters an address can't carry.
    CustomDialog record = Record(title);
    record.image = std::string(testing_support::FakeBackend::kBaseUrl) + "/" + title + ".png";
    backend->files["/" + title + ".png"] = picture;
    return record;
  }
  // Counts dialogs by object name on the shared canvas. A closed dialog can still be a child until
  // its destruction is carried out, and a dialog can exist while inactive, so both are left out.
  std::vector<SceneObject*> Shown() {
    std::vector<SceneObject*> shown;
    for (SceneObject* child : DialogController::instance->dialogCanvas->Children())
      if (child->Name() == "custom_dialog" && !child->IsDestroyPending() && child->ActiveSelf()) shown.push_back(child);
    return shown;
  }
  // Clicks the real exit button and then lets a second of game time pass, which gives the closing,
  // and the next dialog of the pass, time to happen before the caller looks.
  void Close(SceneObject* dialog) {
    dialog->Find("exit_butt")->GetComponent<engine::Button>()->Click();
    game.Seconds(1);
  }
  int Seen() { return CommonData::settingsPrefs->SeenPromotionTimes(); }
  // Returns the controller's own list rather than a copy, so a test can clear it to let a title
  // show by itself again.
  std::vector<std::string>& ShownNames() { return DialogController::instance->shownPromoNames; }

  std::string picture;
};

// Follows the pass from start to end: Spring opens, a second request adds nothing, closing Spring
// brings Summer, and closing Summer ends it. The hidden third record must neither open nor count,
// hence two names and a seen count of 2.
TEST_F(CustomDialogsTest, DialogsThatPassTheFiltersShowOneAfterAnother) {
  CommonData::customDialogs = std::make_shared<std::vector<CustomDialog>>(
      std::vector<CustomDialog>{Served("Spring"), Served("Summer"), Record("Hidden")});
  (*CommonData::customDialogs)[2].show = false;
  SocialDialogs::OpenCustomDialog(true);
  Settle();
  ASSERT_EQ(Shown().size(), 1u);
  SocialDialogs::OpenCustomDialog(true);  // the pass under way covers a second one asked for
  Settle();
  EXPECT_EQ(Shown().size(), 1u);
  Close(Shown()[0]);
  ASSERT_EQ(Shown().size(), 1u) << "the next comes once the first has gone";
  Close(Shown()[0]);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Spring", "Summer"}));
  EXPECT_EQ(Seen(), 2);
  // This request comes after the pass has ended, so the pass under way can't be what stops it. The
  // titles already shown are.
  SocialDialogs::OpenCustomDialog(true);
  Settle();
  EXPECT_TRUE(Shown().empty()) << "each shows by itself at most once a run";
}

// The broken record stands first on purpose: the pass has to get beyond the failure and open the
// next one. The name list and the seen count are both checked, since a failed picture must leave
// no trace in either.
TEST_F(CustomDialogsTest, ADialogWhosePictureDoesNotComeIsNotCountedAsSeen) {
  CustomDialog broken = Record("Broken");
  broken.image = std::string(testing_support::FakeBackend::kBaseUrl) + "/missing.png";
  CommonData::customDialogs = std::make_shared<std::vector<CustomDialog>>(std::vector<CustomDialog>{broken, Served("Fine")});
  SocialDialogs::OpenCustomDialog(true);
  Settle();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(ShownNames(), std::vector<std::string>{"Fine"});
  EXPECT_EQ(Seen(), 1);
}

// Three ages cover three outcomes: 10 hours still shows, 50 hours is held back, and 96 hours (4 *
// 24) shows again because the old seen time is dropped.
TEST_F(CustomDialogsTest, ASeenDialogWaitsOutItsHoursUntilItsSeenTimeIsReset) {
  const double hour = 3600 * 1000.0;
  struct Case {
    double hoursAgo;
    bool shown;
  };
  // The order matters for the check after the loop: the four-day case runs last, so the missing
  // seen time there is the result of its reset.
  for (const Case& c : {Case{10, true}, Case{50, false}, Case{4 * 24, true}}) {
    DialogController::instance->CloseAllDialogs();
    // Without clearing the names, the once-a-run rule would hold back the later cases and hide
    // what the seen time does.
    ShownNames().clear();
    // Seen times are in milliseconds and are counted back from the fake backend's clock, not the
    // machine's. Ten hours is 10 * 3,600,000, so 36,000,000 below timeMs.
    CommonData::settingsPrefs->GetPromotionSeenTime()["Sale"] = backend->timeMs - c.hoursAgo * hour;
    CommonData::customDialogs = std::make_shared<std::vector<CustomDialog>>(std::vector<CustomDialog>{Served("Sale")});
    SocialDialogs::OpenCustomDialog(true);
    Settle();
    EXPECT_EQ(Shown().size(), c.shown ? 1u : 0u) << c.hoursAgo << " hours ago";
  }
  EXPECT_FALSE(CommonData::settingsPrefs->GetPromotionSeenTime().count("Sale")) << "reset after the days";
}

// Two nodes can't be read as a record: one has a text where Show takes a true or false, the other
// is a bare number. Neither may make the whole read fail.
TEST_F(CustomDialogsTest, TheServerListSkipsABadRecordAndShowsTheRest) {
  // Listening begins before the read because nothing in this test asks for a dialog; the show has
  // to come from the news of the list arriving.
  ListenToSocialNews();
  backend->SetNode("CustomDialogs/bad", Json{{"Title", "Bad"}, {"Show", "yes"}});
  backend->SetNode("CustomDialogs/plain", 7);
  // The good node is written by the game's own serializer, so this also checks that a record
  // survives the trip to JSON and back.
  Json good = Json::parse(ToJsonText(Served("Good")));
  backend->SetNode("CustomDialogs/good", good);
  EXPECT_TRUE(Await(CustomDialogAPI::GetDialogs()));
  ASSERT_EQ(CommonData::customDialogs->size(), 1u);
  Settle();
  EXPECT_EQ(Shown().size(), 1u) << "the automatic show follows the read";
}

// Here a record is passed in and the automatic flag is false. The counter goes from 0 to 1 on
// success and to 2 on a missing picture, so the callback runs exactly once on each path. It is
// captured by reference and must outlive both waits.
TEST_F(CustomDialogsTest, TheIconsDialogRunsItsCallbackWhetherOrNotItsPictureComes) {
  int called = 0;
  SocialDialogs::OpenCustomDialog(false, Served("Icon"), [&] { ++called; });
  Settle();
  EXPECT_EQ(called, 1);
  EXPECT_EQ(Shown().size(), 1u);
  CustomDialog broken = Record("Gone");
  broken.image = std::string(testing_support::FakeBackend::kBaseUrl) + "/gone.png";
  SocialDialogs::OpenCustomDialog(false, broken, [&] { ++called; });
  Settle();
  EXPECT_EQ(called, 2) << "the icon's loading dialog must close";
}

}  // namespace
}  // namespace lex
