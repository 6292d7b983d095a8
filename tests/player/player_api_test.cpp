/*
 * Runs PlayerAPI against a fake cloud backend and an in-memory device store, and checks what ends
 * up in each of them. A test signs in a record, calls PlayerAPI and then usually lets Settle run
 * the pending work before it reads the cloud node. The stored "User" text on the device can be
 * read with no such wait where saving at once is the point. CommonData holds the current record,
 * the device id and the settings as shared state, so tests that loop over cases sign in again for
 * each one. The last test adds the save notice, which follows the outcome of these saves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backend/user_leaderboard.h"
#include "player/cloud_fixture.h"
#include "ui/save_notice.h"

namespace lex {
namespace {

using testing_support::Json;

class PlayerAPITest : public testing_support::CloudFixture {
 protected:
  // A cloud copy of this device's record at `level` with `coins`.
  void PutCloudCopy(int level, float coins, bool updateUser) {
    // The ids u1 and d1 have to match the signed-in record, because the copy is stored under
    // Users/u1.
    DBUser cloud("Dana", std::nullopt, std::nullopt, std::nullopt, "u1", "d1");
    cloud.SetCurrentLevel(level);
    cloud.SetCoins(coins);
    cloud.SetUpdateUser(updateUser);
    // The node is built from the record's own JSON text, so the cloud copy has the same field
    // names and number formats as a real save.
    backend->SetNode("Users/u1", Json::parse(ToJsonText(cloud)));
  }
  // Level is the value cut to a whole number, so 7.5 is stored as level 7, while
  // CombinedLevelCoins keeps the 7.5 that the pages are ordered by.
  void AddBoardEntry(const std::string& board, const std::string& id, double value) {
    backend->SetNode(board + "/" + id, Json{{"Username", id}, {"Level", int(value)}, {"CombinedLevelCoins", value}});
  }
  // A missing page and an empty page both come out as an empty list. Tests that need the
  // difference check the optional itself.
  std::vector<double> Values(const std::optional<std::vector<UserLeaderboard>>& page) {
    std::vector<double> values;
    for (const UserLeaderboard& entry : page.value_or(std::vector<UserLeaderboard>()))
      values.push_back(entry.combinedLevelCoins);
    return values;
  }
};

// An amount that would take the balance below zero is refused whole, not cut to zero: 10 - 15
// leaves 10. NaN needs its own check, since every ordered comparison with it is false and a plain
// "below zero" test would let it through.
TEST_F(PlayerAPITest, CoinsNeverGoBelowZeroAndInvalidAmountsChangeNothing) {
  SignIn()->SetCoins(10);
  EXPECT_FALSE(PlayerAPI::AddCoins(-15));
  EXPECT_FALSE(PlayerAPI::AddCoins(std::nanf("")));
  PlayerAPI::SetCoins(-1);
  PlayerAPI::SetCoins(std::nanf(""));
  PlayerAPI::SetLevel(-1);
  PlayerAPI::SetDailyLevel(-3);
  PlayerAPI::SetVIPLevel(-2);
  EXPECT_EQ(CommonData::dbUser->Coins(), 10.0f);
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 0);
  EXPECT_FALSE(Store().HasKey("User"));  // nothing was saved

  // Spending down to exactly zero is allowed, 10 - 10 = 0.
  EXPECT_TRUE(PlayerAPI::AddCoins(-10));
  EXPECT_EQ(CommonData::dbUser->Coins(), 0.0f);
  // With no current record there is nothing to add to, and the call reports false.
  CommonData::dbUser.reset();
  EXPECT_FALSE(PlayerAPI::AddCoins(5));
}

TEST_F(PlayerAPITest, ChangesAreSavedOnTheDeviceAtOnceAndInTheCloudAfter) {
  SignIn();
  PlayerAPI::NextLevel();
  PlayerAPI::NextDailyLevel();
  PlayerAPI::NextVIPLevel();
  // Read before Settle, so the device copy must be written inside the call itself. The comma in
  // the pattern keeps a level such as 10 from matching.
  EXPECT_NE(Store().Get("User")->find(R"("CurrentLevel":1,)"), std::string::npos);
  Settle();
  const Json cloud = backend->Node("Users/u1");
  EXPECT_EQ(cloud["CurrentLevel"], 1);
  EXPECT_EQ(cloud["DailyLevelNum"], 1);
  EXPECT_EQ(cloud["VIPLevelNum"], 1);

  // The balance goes from 50 to 55 on the device, while the cloud node still holds 50 after
  // everything pending has run.
  PlayerAPI::AddCoins(5, false, false);  // saved on the device only
  Settle();
  EXPECT_EQ(backend->Node("Users/u1")["Coins"], 50.0);
  EXPECT_NE(Store().Get("User")->find(R"("Coins":55.0)"), std::string::npos);
}

// isRegistering is tied to the id given to SetRegistering. Making "new" current keeps it set,
// making "old" current clears it, and going back to "new" does not set it again.
TEST_F(PlayerAPITest, ANewPlayersRunEndsWhenAnotherRecordBecomesCurrent) {
  CommonData::deviceId = "d1";
  CommonData::SetRegistering("new");
  CommonData::SetDBUser(std::make_shared<DBUser>("Noa", std::nullopt, std::nullopt, std::nullopt, "new", "d1"));
  EXPECT_TRUE(CommonData::isRegistering) << "the record made in this run";
  CommonData::SetDBUser(std::make_shared<DBUser>("Old", std::nullopt, std::nullopt, std::nullopt, "old", "d1"));
  EXPECT_FALSE(CommonData::isRegistering) << "an account change cannot pass for a new player";
  CommonData::SetDBUser(std::make_shared<DBUser>("Noa", std::nullopt, std::nullopt, std::nullopt, "new", "d1"));
  EXPECT_FALSE(CommonData::isRegistering);
}

// Being offline must stop only the cloud half of a save: level 4 is in the store and the backend
// has counted no write.
TEST_F(PlayerAPITest, OfflineTheDeviceCopyIsStillSaved) {
  SignIn();
  online->connected = false;
  PlayerAPI::SetLevel(4);
  Settle();
  EXPECT_NE(Store().Get("User")->find(R"("CurrentLevel":4,)"), std::string::npos);
  EXPECT_EQ(backend->CountWrites(), 0);
}

// With WasOffline set, a save first compares the device record with the cloud copy. The cloud wins
// when its level is higher (15 over 12) or when it carries the UpdateUser flag, even at 15 against
// 16. A tie keeps the device, so at 12 against 12 the 40 coins stay and the cloud's 300 are
// dropped.
TEST_F(PlayerAPITest, AfterAnOfflineRunTheFurtherOrFlaggedCloudCopyWins) {
  struct Case {
    const char* name;
    int deviceLevel, cloudLevel;
    bool cloudFlagged;
    int keptLevel;
    float keptCoins;
  };
  const Case cases[] = {
      {"cloud further", 12, 15, false, 15, 300},
      {"same level", 12, 12, false, 12, 40},
      {"device further", 16, 15, false, 16, 40},
      {"cloud flagged", 16, 15, true, 15, 300},
  };
  for (const Case& c : cases) {
    // Signing in again gives each case a fresh record, so the winner of the case before does not
    // leak into this one.
    SignIn()->SetCurrentLevel(c.deviceLevel);
    CommonData::dbUser->SetCoins(40);
    // This is the mark an earlier offline run leaves behind, and it is what makes the next save
    // reconcile.
    CommonData::settingsPrefs->SetWasOffline(true);
    PutCloudCopy(c.cloudLevel, 300, c.cloudFlagged);

    PlayerAPI::SaveUser();
    Settle();
    const Json cloud = backend->Node("Users/u1");
    EXPECT_EQ(cloud["CurrentLevel"], c.keptLevel) << c.name;
    EXPECT_EQ(cloud["Coins"].get<float>(), c.keptCoins) << c.name;
    // The flag must be false in the cloud after the save, or the same copy would claim to win
    // again over later progress.
    EXPECT_EQ(cloud["UpdateUser"], false) << c.name;
    // The winner has to be the same in all three places: the cloud node, the current record and
    // the stored text.
    EXPECT_EQ(CommonData::dbUser->CurrentLevel(), c.keptLevel) << c.name;
    EXPECT_NE(Store().Get("User")->find("\"CurrentLevel\":" + std::to_string(c.keptLevel)), std::string::npos)
        << c.name;
    EXPECT_FALSE(CommonData::settingsPrefs->WasOffline()) << c.name;
  }
}

// Reconciling finds no node to compare with, which is a valid answer and different from a failed
// read, so level 3 is written.
TEST_F(PlayerAPITest, WithoutACloudCopyTheDeviceCopyIsWritten) {
  SignIn()->SetCurrentLevel(3);
  CommonData::settingsPrefs->SetWasOffline(true);
  PlayerAPI::SaveUser();
  Settle();
  EXPECT_EQ(backend->Node("Users/u1")["CurrentLevel"], 3);
}

// A failed read must not be taken for "no cloud copy": the device is at level 3, and writing it
// would destroy the level 15 in the cloud.
TEST_F(PlayerAPITest, ACloudCopyThatCannotBeReadIsNotOverwrittenAndReconciledLater) {
  SignIn()->SetCurrentLevel(3);
  CommonData::settingsPrefs->SetWasOffline(true);
  PutCloudCopy(15, 300, false);
  // The status says success but the JSON is cut off, so only parsing the body can reveal the
  // failure.
  platform::HttpResponse broken;
  broken.status = 200;
  broken.body = R"({"u1":{"CurrentLevel":)";
  backend->overrides["/Users.json"].push_back(broken);

  PlayerAPI::SaveUser();
  Settle();
  EXPECT_EQ(backend->Node("Users/u1")["CurrentLevel"], 15);
  // The mark stays set, which is what makes the next save try the comparison again.
  EXPECT_TRUE(CommonData::settingsPrefs->WasOffline());
  // The broken response was queued once, so this read reaches the real node and the higher cloud
  // level 15 replaces 3.
  PlayerAPI::SaveUser();
  Settle();
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 15);
}

// The stored record names the device it was saved on, d1. Under another id it is refused, and the
// same text is accepted again once the id is d1.
TEST_F(PlayerAPITest, TheStoredRecordIsAcceptedOnlyOnItsOwnDevice) {
  SignIn("u1", "d1");
  PlayerAPI::SaveUserLocaly();
  CommonData::dbUser.reset();
  CommonData::deviceId = "d2";
  EXPECT_FALSE(PlayerAPI::GetUserLocaly());
  CommonData::deviceId = "";
  EXPECT_FALSE(PlayerAPI::GetUserLocaly());
  CommonData::deviceId = "d1";
  std::shared_ptr<DBUser> user = PlayerAPI::GetUserLocaly();
  ASSERT_TRUE(user);
  // Reading the stored record also makes it the current one, as the same object and not a copy.
  EXPECT_EQ(CommonData::dbUser, user);
  EXPECT_EQ(user->UserId(), "u1");
}

TEST_F(PlayerAPITest, TheDailyLevelOpensTwentyFourHoursAfterTheLastOne) {
  struct Case {
    double hoursAgo;
    bool available;
  };
  // The limit is inclusive: 23.5 hours is still closed and exactly 24 is open.
  for (const Case& c : {Case{23.5, false}, Case{24, true}, Case{30, true}}) {
    testing_support::ResetPlayerState();
    DBPaths::InitPaths(DatabaseReference(testing_support::FakeBackend::kBaseUrl));
    // Forgets the server time cached by the case before, so each case asks the backend again.
    timeHandler->timeFromDB = timeHandler->lastSavedTime = -1;
    SignIn()->SetDailyLevelTime(backend->timeMs - c.hoursAgo * 3600000.0);
    // An optional tells "no answer came" apart from an answer of false.
    std::optional<bool> answer;
    PlayerAPI::IsDailyAvailable([&](bool available, std::optional<TimeSpan>) { answer = available; });
    Settle(5);
    ASSERT_TRUE(answer) << c.hoursAgo;
    EXPECT_EQ(*answer, c.available) << c.hoursAgo;
  }
}

// A fresh record has no daily time, so the answer comes inside the call, with no span and no
// request. Once a time is set the server's clock is needed, and offline the callback is not
// called.
TEST_F(PlayerAPITest, ANeverPlayedDailyLevelIsOpenAtOnceAndOfflineThereIsNoAnswer) {
  SignIn();
  bool answered = false;
  PlayerAPI::IsDailyAvailable([&](bool available, std::optional<TimeSpan> span) { answered = available && !span; });
  EXPECT_TRUE(answered);
  EXPECT_TRUE(backend->requests.empty());

  online->connected = false;
  CommonData::dbUser->SetDailyLevelTime(1);
  answered = false;
  PlayerAPI::IsDailyAvailable([&](bool, std::optional<TimeSpan>) { answered = true; });
  Settle();
  EXPECT_FALSE(answered);
}

// The same server time goes to the record and to the cloud node, and one reminder is due 86400
// seconds on, which is 24 hours.
TEST_F(PlayerAPITest, StartingADailyLevelRecordsTheServerTimeAndSetsOneReminder) {
  SignIn();
  PlayerAPI::UpdateDailyTime();
  Settle();
  EXPECT_EQ(CommonData::dbUser->DailyLevelTime(), backend->timeMs);
  EXPECT_EQ(backend->Node("Users/u1")["DailyLevelTime"], backend->timeMs);
  ASSERT_EQ(Scheduler().Pending().size(), 1u);
  EXPECT_EQ(Scheduler().Pending()[0].content.categoryId, "notifications.words.dailycategory");
  EXPECT_EQ(Scheduler().Pending()[0].dueUnixSeconds, 24 * 3600.0);

  game.Seconds(60);
  PlayerAPI::UpdateDailyTime();  // a second daily level within the day: still one reminder
  Settle();
  EXPECT_EQ(Scheduler().Pending().size(), 1u);
}

// DailyLevelTime stays 0, the value of a level never played, so a failed time request does not
// lock the daily level.
TEST_F(PlayerAPITest, WithoutServerTimeNothingIsRecordedAndNoReminderSet) {
  SignIn();
  backend->timeAvailable = false;
  PlayerAPI::UpdateDailyTime();
  Settle();
  EXPECT_EQ(CommonData::dbUser->DailyLevelTime(), 0);
  EXPECT_TRUE(Scheduler().Pending().empty());
}

// Level 7 with 12345 coins gives about 7.12345, the coins filling the decimals. The expected value
// is a float widened to double, so a calculation done wholly in double would fail. The second
// check keeps 99999 coins at level 7 below level 8 with none.
TEST_F(PlayerAPITest, CombinedValueRanksByLevelThenCoinsInSinglePrecision) {
  EXPECT_EQ(PlayerAPI::GetCombinedValue(12345, 7), static_cast<double>(7.1234498f));
  EXPECT_GT(PlayerAPI::GetCombinedValue(0, 8), PlayerAPI::GetCombinedValue(99999, 7));
}

TEST_F(PlayerAPITest, PublishingTheEntryUsesTheRecordsVIPRight) {
  std::shared_ptr<DBUser> user = SignIn();
  user->SetCoins(12345);
  user->SetCurrentLevel(7);
  user->SetVIPLevelNum(2);
  EXPECT_TRUE(Await(PlayerAPI::SaveUserLeaderboardRemotly(false)));
  const Json entry = backend->Node("UserLeaderboard/u1");
  // Comparing the whole text pins the field order and the single-precision value as well as the
  // contents.
  EXPECT_EQ(
      entry.dump(),
      R"({"Username":"Dana","Level":7,"Coins":12345.0,"CombinedLevelCoins":7.123449802398682,"PhotoURL":null,"IsVIP":false})");
  // The argument picks the VIP node and also the level to publish, here the VIP level 2 and not
  // the regular 7.
  EXPECT_TRUE(Await(PlayerAPI::SaveUserLeaderboardRemotly(true)));
  EXPECT_EQ(backend->Node("VIPUserLeaderboard/u1")["Level"], 2);
}

// A page holds up to five entries, listed from low to high. The first takes 9 down to 6 and leaves
// 6 in lastValLeaderboard, the second takes 5 and 4 from below that, and the third finds nothing
// and sets the position to 0.
TEST_F(PlayerAPITest, LeaderboardPagesWalkDownFromTheTop) {
  int id = 0;
  for (double value : {9.0, 8.0, 7.5, 7.0, 6.0, 5.0, 4.0})
    AddBoardEntry("UserLeaderboard", "p" + std::to_string(id++), value);
  EXPECT_EQ(Values(Await(PlayerAPI::GetLeaderboard(true, "general"))), (std::vector<double>{6, 7, 7.5, 8, 9}));
  EXPECT_EQ(PlayerAPI::lastValLeaderboard, 6.0f);
  EXPECT_EQ(Values(Await(PlayerAPI::GetLeaderboard(false, "general"))), (std::vector<double>{4, 5}));
  EXPECT_EQ(PlayerAPI::lastValLeaderboard, 4.0f);
  EXPECT_FALSE(Await(PlayerAPI::GetLeaderboard(false, "general")));
  EXPECT_EQ(PlayerAPI::lastValLeaderboard, 0.0f);
  // A first page starts over; the VIP board is its own node.
  EXPECT_EQ(Values(Await(PlayerAPI::GetLeaderboard(true, "general"))).size(), 5u);
  AddBoardEntry("VIPUserLeaderboard", "v", 3);
  EXPECT_EQ(Values(Await(PlayerAPI::GetLeaderboard(true, "VIP board"))), (std::vector<double>{3}));
}

// Three entries are less than a page, so the next request must report no page and not show the
// same three again.
TEST_F(PlayerAPITest, ASmallBoardFitsOnTheFirstPage) {
  for (double value : {3.0, 1.0, 2.0}) AddBoardEntry("UserLeaderboard", "p" + std::to_string(int(value)), value);
  EXPECT_EQ(Values(Await(PlayerAPI::GetLeaderboard(true, ""))), (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(Await(PlayerAPI::GetLeaderboard(false, "")));
  EXPECT_EQ(PlayerAPI::lastValLeaderboard, 0.0f);
}

// If the new position equals the old one the next request would fetch the same page again, so 7
// becomes 6. Zero is the floor, and 4 after 6 has already moved and is kept.
TEST_F(PlayerAPITest, APageThatDoesNotMoveThePositionStepsPastIt) {
  EXPECT_EQ(NextPagingPosition(7, 7), 6.0f);
  EXPECT_EQ(NextPagingPosition(0, 0), 0.0f);
  EXPECT_EQ(NextPagingPosition(4, 6), 4.0f);
}

}  // namespace
}  // namespace lex

namespace lex {
namespace {

// A device store that refuses every write, as a full or read-only data folder does.
class RefusingPrefs : public platform::MemoryPrefsStore {
 public:
  // Only writing is replaced; reads and key checks still work as in the memory store.
  bool Write(const std::string&, const std::string&) override { return false; }
};

// The notice follows the last save: offline gives the cloud text, a refused disk write takes
// precedence even while still offline, and a save that reaches both hides the notice.
TEST_F(PlayerAPITest, ACalmNoticeShowsWhileProgressMissesTheCloudOrTheDiskAndGoesWhenSavingWorks) {
  SaveNotice::Reset();
  SignIn();
  online->connected = false;
  PlayerAPI::NextLevel();
  Settle();
  EXPECT_STREQ(SaveNotice::ShownKey(), "PROGRESS_NOT_SAVED_CLOUD");
  ASSERT_NE(game.Find("SaveNotice"), nullptr);
  EXPECT_TRUE(game.Find("SaveNotice")->ActiveSelf());

  // Install hands back the store it replaces. Keeping it lets the test put the player's earlier
  // data back afterwards.
  auto kept = platform::Prefs::Install(std::make_unique<RefusingPrefs>());
  PlayerAPI::NextLevel();
  Settle();
  EXPECT_STREQ(SaveNotice::ShownKey(), "PROGRESS_NOT_SAVED_DISK");  // the worse of the two

  platform::Prefs::Install(std::move(kept));
  online->connected = true;
  PlayerAPI::NextLevel();
  Settle();
  EXPECT_EQ(SaveNotice::ShownKey(), nullptr);
  // The notice object still exists and is only switched off, so it can be shown again.
  EXPECT_FALSE(game.Find("SaveNotice")->ActiveSelf());
}

}  // namespace
}  // namespace lex
