/*
 * Exercises the services that keep records in the cloud and on the device: player accounts, level
 * boards, messages, reports, upgrades and dialogs. The tests place nodes in a fake backend, await
 * a service call, then look at its result, the stored nodes and the requests made. Counting
 * requests or writes shows when a service answered from its cache or refused early. Much of the
 * state is static, such as CommonData and the level board cache, so a test sets what it depends on
 * before the call.
 */
#include <gtest/gtest.h>

#include "player/auth_api.h"
#include "backend/custom_dialog.h"
#include "player/custom_dialog_api.h"
#include "backend/db_upgrade_item.h"
#include "puzzle/level_api.h"
#include "backend/message.h"
#include "player/messages_api.h"
#include "player/report_api.h"
#include "player/upgrade_item_api.h"
#include "player/cloud_fixture.h"
#include "player/log_capture.h"
#include "player/prices.h"

namespace lex {
namespace {

using testing_support::Json;
using testing_support::LogCapture;
using testing_support::ScopedValue;

// Adds helpers for building and comparing level boards to the shared cloud fixture.
class RecordServicesTest : public testing_support::CloudFixture {
 protected:
  static LevelUser Entry(const std::string& name, float time) {
    LevelUser entry;
    entry.username = name;
    entry.completeTime = time;
    return entry;
  }
  // Reducing a board to its times lets one comparison check length, order and content together.
  static std::vector<float> Times(const std::vector<LevelUser>& board) {
    std::vector<float> times;
    for (const LevelUser& entry : board) times.push_back(entry.completeTime);
    return times;
  }
};

// The device id alone decides: a cloud record holding "d1" is returned in place of the "Fresh"
// player passed in. Nothing is written and registration does not begin, so existing progress at
// level 30 cannot be overwritten by a new record.
TEST_F(RecordServicesTest, CreatingAPlayerOnADeviceWithACloudRecordSignsInWithIt) {
  CommonData::deviceId = "d1";
  backend->SetNode("Users/old",
                   Json{{"DeviceId", "d1"}, {"UserId", "old"}, {"Username", "Existing"}, {"CurrentLevel", 30}});
  LogCapture log;
  std::shared_ptr<DBUser> user = Await(AuthAPI::CreateUser(std::make_shared<DBUser>("Fresh")));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Username(), "Existing");
  EXPECT_EQ(user->CurrentLevel(), 30);
  EXPECT_TRUE(log.Contains("user already exists!"));
  EXPECT_EQ(backend->CountWrites(), 0);
  EXPECT_FALSE(CommonData::isRegistering);
}

// With no record for the device, the passed player takes its user id from the account and its
// device id from CommonData, then is written with the 50 starting coins.
TEST_F(RecordServicesTest, ANewPlayerIsBoundToTheDeviceAndTheAccountAndWritten) {
  CommonData::deviceId = "d1";
  CommonData::authUser = std::make_shared<AuthAccount>(AuthAccount{"acc-7", "t", "", true});
  std::shared_ptr<DBUser> user = Await(AuthAPI::CreateUser(std::make_shared<DBUser>("Fresh")));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->UserId(), "acc-7");
  EXPECT_EQ(user->DeviceId(), "d1");
  EXPECT_EQ(backend->Node("Users/acc-7")["Username"], "Fresh");
  EXPECT_EQ(backend->Node("Users/acc-7")["Coins"], 50.0);
  EXPECT_TRUE(CommonData::isRegistering);
}

TEST_F(RecordServicesTest, OfflineANewPlayerSignsInWithoutACloudWrite) {
  CommonData::deviceId = "d1";
  online->connected = false;
  std::shared_ptr<DBUser> user = Await(AuthAPI::CreateUser(std::make_shared<DBUser>("Fresh")));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->UserId(), "d1");  // no account: the device id
  // Not even the lookup by device id is tried while offline.
  EXPECT_TRUE(backend->requests.empty());
}

// An empty id is refused before a request goes out, and creation fails in the same way because the
// fixture's device id is still empty.
TEST_F(RecordServicesTest, LookupsAndCreationNeedAnId) {
  LogCapture log;
  EXPECT_FALSE(Await(AuthAPI::GetUserByDeviceId("")));
  EXPECT_TRUE(log.Contains("deviceId is null or empty: "));
  EXPECT_FALSE(Await(AuthAPI::GetUserByUserId("")));
  EXPECT_FALSE(Await(AuthAPI::CreateUser(std::make_shared<DBUser>("Fresh"))));  // no device id
  EXPECT_TRUE(backend->requests.empty());
}

// The result says whether the time is to be written to the cloud, which is a separate matter from
// whether the cache changes. A board keeps three entries and one per player name.
TEST_F(RecordServicesTest, TheLevelBoardCacheKeepsTheBestThreeOncePerPlayer) {
  struct Case {
    const char* name;
    std::vector<LevelUser> cached;
    float time;
    bool written;
    std::vector<float> after;
  };
  // With 10, 12, 15 cached, a new 11 goes in second and 15 drops out. When Dana already holds 12,
  // a 14 is still reported for writing but the cached 12 stays, whereas a 9 replaces the 12 and
  // moves to the front. A board with fewer than three entries accepts even the slowest time.
  const Case cases[] = {
      {"slower than all", {Entry("a", 10), Entry("b", 12), Entry("c", 15)}, 20, false, {10, 12, 15}},
      {"among the best", {Entry("a", 10), Entry("b", 12), Entry("c", 15)}, 11, true, {10, 11, 12}},
      {"own better time kept", {Entry("a", 10), Entry("Dana", 12), Entry("c", 15)}, 14, true, {10, 12, 15}},
      {"own time improved", {Entry("a", 10), Entry("Dana", 12), Entry("c", 15)}, 9, true, {9, 10, 15}},
      {"short board grows", {Entry("a", 10)}, 30, true, {10, 30}},
  };
  for (const Case& c : cases) {
    LevelAPI::levelLeaderboardLocal[7] = c.cached;
    EXPECT_EQ(LevelAPI::UpdateCachedBoard(7, Entry("Dana", c.time)), c.written) << c.name;
    EXPECT_EQ(Times(LevelAPI::levelLeaderboardLocal[7]), c.after) << c.name;
  }
}

TEST_F(RecordServicesTest, ALevelTimeIsWrittenWithTheServerTimeAndReplacesThePlayersEntry) {
  SignIn();
  LevelAPI::levelLeaderboardLocal[3] = {Entry("a", 10), Entry("b", 12), Entry("c", 15)};
  // 20 is slower than the full cached board's last time of 15, so the save returns false without
  // touching the cloud.
  EXPECT_FALSE(Await(LevelAPI::SaveLevelTimeRemotly(3, 20)));
  EXPECT_EQ(backend->CountWrites(), 0);

  EXPECT_TRUE(Await(LevelAPI::SaveLevelTimeRemotly(3, 11.25f)));
  // Comparing the exact text also fixes the field names, their order and the null written for a
  // player without a photo.
  EXPECT_EQ(backend->Node("LevelLeaderboard/3/u1").dump(),
            R"({"Username":"Dana","CompleteTime":11.25,"CreatedAt":1718012345678.0,"PhotoURL":null})");
  // Without a cached board there is nothing to measure against, so 14 is written over the better
  // 11.25.
  LevelAPI::levelLeaderboardLocal.clear();
  EXPECT_TRUE(Await(LevelAPI::SaveLevelTimeRemotly(3, 14)));  // slower, still replaces
  EXPECT_EQ(backend->Node("LevelLeaderboard/3/u1")["CompleteTime"], 14.0);

  // Takes away both the backend's time and the one the handler holds. Level 4 has no cached board
  // to rule the time out, so the save fails for want of a time stamp.
  backend->timeAvailable = false;
  timeHandler->timeFromDB = -1;
  EXPECT_FALSE(Await(LevelAPI::SaveLevelTimeRemotly(4, 14)));
}

TEST_F(RecordServicesTest, ALevelBoardIsReadFastestFirstAndThenServedFromTheCache) {
  int id = 0;
  for (float time : {31.0f, 12.5f, 20.0f, 45.0f, 9.0f}) {
    LevelUser entry = Entry("p" + std::to_string(id), time);
    backend->SetNode("LevelLeaderboard/5/p" + std::to_string(id++), Json::parse(ToJsonText(entry)));
  }
  // Nothing has been read for this level yet, so there is no last entry to report.
  EXPECT_FALSE(LevelAPI::GetLastUserLevelValue(5));
  std::optional<std::vector<LevelUser>> board = Await(LevelAPI::GetLeaderboard(true, "CompleteTime", 5, 3));
  ASSERT_TRUE(board);
  EXPECT_EQ(Times(*board), (std::vector<float>{9, 12.5f, 20}));
  // The last entry is the slowest of the three kept, 20; the stored 31 and 45 never enter the
  // board.
  EXPECT_EQ(LevelAPI::GetLastUserLevelValue(5)->completeTime, 20.0f);

  // The request count is taken before the second read, and its staying the same proves that the
  // answer came from the cache.
  const std::size_t requests = backend->requests.size();
  EXPECT_EQ(Times(*Await(LevelAPI::GetLeaderboard(true, "CompleteTime", 5, 3))), Times(*board));
  EXPECT_EQ(backend->requests.size(), requests);

  EXPECT_FALSE(Await(LevelAPI::GetLeaderboard(true, "CompleteTime", 6, 3)));  // an empty level
  // An empty board is cached as well, although the caller gets no value for it.
  EXPECT_TRUE(LevelAPI::levelLeaderboardLocal.count(6));
}

// An empty system or version sets no condition. The system may be a comma-separated list and is
// matched without regard to case, so "Android,ios" accepts "iOS 17".
TEST_F(RecordServicesTest, MessageEligibility) {
  struct Case {
    const char* os;
    const char* version;
    const char* deviceOs;
    bool eligible;
  };
  // A given version outweighs the system: "1.0.0" equals the app's version and is accepted on
  // Android despite "iOS", while "2.0.0" is refused on a matching iOS device.
  const Case cases[] = {
      {"", "", "Android OS 13", true},         {"iOS", "", "Android OS 13", false},
      {"iOS", "1.0.0", "Android OS 13", true}, {"iOS", "2.0.0", "iOS 17", false},
      {"android", "", "Android OS 13", true},  {"Android,ios", "", "iOS 17", true},
      {"Android", "", "desktop", false},
  };
  for (const Case& c : cases) {
    Message message;
    message.os = std::string(c.os);
    message.version = std::string(c.version);
    EXPECT_EQ(MessagesAPI::IsEligible(message, c.deviceOs, "1.0.0"), c.eligible) << c.os << " / " << c.version;
  }
}

// Of three messages one gets through: m2 is switched off and m3 is meant for Android, which the
// test device is not. The unknown "Extra" field does not stop m1 from being read.
TEST_F(RecordServicesTest, MessagesShowOncePerDeviceAndHiddenOnesNever) {
  backend->SetNode("Messages/m1",
                   Json{{"MessageId", 1}, {"Title", "Hello"}, {"Desc", "Welcome"}, {"Show", true}, {"Extra", 5}});
  backend->SetNode("Messages/m2", Json{{"MessageId", 2}, {"Title", "Hidden"}, {"Show", false}});
  backend->SetNode("Messages/m3", Json{{"MessageId", 3}, {"Title", "Phones"}, {"Show", true}, {"Os", "Android"}});
  std::vector<Message> shown = Await(MessagesAPI::GetMessages());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Hello");
  // The mark left on the device under "Messages_1" is what makes the second call return nothing.
  EXPECT_TRUE(MessagesAPI::IsExistOnPrefs(1));
  EXPECT_EQ(MessagesAPI::GetKey(1), "Messages_1");
  EXPECT_TRUE(Await(MessagesAPI::GetMessages()).empty());
}

// A player has a single report node, so the second report overwrites the first while both
// callbacks still run.
TEST_F(RecordServicesTest, AReportReplacesTheLastOneAndIsSkippedWhenReportsAreOff) {
  SignIn();
  int called = 0;
  ReportAPI::SaveOnline(1000, "first", [&] { ++called; });
  ReportAPI::SaveOnline(2000, "second", [&] { ++called; });
  Settle(5);
  EXPECT_EQ(called, 2);
  const Json report = backend->Node("Reports/u1");
  EXPECT_EQ(report["Desc"], "second");
  EXPECT_EQ(report["Time"], 2000.0);
  EXPECT_EQ(report["DBUser"]["UserId"], "u1");

  ScopedValue off(Prices::SEND_REPORTS, false);
  const int writes = backend->CountWrites();
  ReportAPI::SaveOnline(3000, "third", [&] { ++called; });
  Settle(5);
  // With reports off the callback runs all the same, so a caller waiting on it is not left
  // hanging; only the write is skipped.
  EXPECT_EQ(called, 3);
  EXPECT_EQ(backend->CountWrites(), writes);
}

TEST_F(RecordServicesTest, TheUpgradeRecordIsKeptOnTheDeviceAndInTheCloud) {
  SignIn();
  auto items = std::make_shared<DBUpgradeItem>(std::vector<DBUpgradeListItem>{{"egypt", "boat", 3, "A boat"}});
  CommonData::SetDBUpgradeItem(items);  // saved on the device at once
  // The exact text fixes the stored format, which existing saves on a device depend on.
  EXPECT_EQ(*Store().Get("UpgradeItems"),
            R"({"Items":[{"LandName":"egypt","ItemName":"boat","ItemLevel":3,"ItemDesc":"A boat"}]})");
  EXPECT_EQ(UpgradeItemAPI::GetLocaly()->items.at(0).ItemDesc(), "A boat");
  EXPECT_TRUE(Await(UpgradeItemAPI::SaveOnline()));
  std::optional<DBUpgradeItem> cloud = Await(UpgradeItemAPI::GetOnline("u1"));
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->items.at(0).ItemName(), "boat");
}

// Dialogs arrive through CommonData, and the returned value only tells whether the read worked. An
// unknown field is ignored, and being offline counts as failure.
TEST_F(RecordServicesTest, ServerDialogsAreReadIntoTheSharedState) {
  backend->SetNode("CustomDialogs/a", Json{{"Title", "Sale"}, {"Show", true}, {"ShowWhenLevel", 12}, {"Unknown", "x"}});
  EXPECT_TRUE(Await(CustomDialogAPI::GetDialogs()));
  ASSERT_TRUE(CommonData::customDialogs);
  ASSERT_EQ(CommonData::customDialogs->size(), 1u);
  EXPECT_EQ(CommonData::customDialogs->at(0).showWhenLevel, 12);
  online->connected = false;
  EXPECT_FALSE(Await(CustomDialogAPI::GetDialogs()));
}

}  // namespace
}  // namespace lex
