// The cloud client against the real backend, started in-process on a loopback port, through the
// real web requests: records, queries and their rules, paging, configuration, time and push.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "player/auth_api.h"
#include "backend/db_upgrade_item.h"
#include "puzzle/level_api.h"
#include "backend/message.h"
#include "player/messages_api.h"
#include "player/report_api.h"
#include "player/upgrade_item_api.h"
#include "backend/user_leaderboard.h"
#include "engine/ui/button.h"
#include "platform/web_requests_curl.h"
#include "backend/live_server_fixture.h"
#include "player/cloud_fixture.h"
#include "player/prices.h"
#include "server/embedded_server.h"
#include "social/social_listeners.h"
#include "support/temp_content.h"
#include "ui/dialog_controller.h"

namespace lex {
namespace {

using testing_support::Json;
using testing_support::ScopedValue;

// Covers the way out and the way back. SignUp binds the account to "dev-42", two changes reach the
// cloud in turn, and the record is then looked up by that device id alone. A new player starts
// with 50 coins, so adding 25.5 must show as 75.5 in the cloud.
TEST_F(LiveServerTest, ThePlayerRecordIsSavedAndFoundByItsDeviceUnderTheRules) {
  std::shared_ptr<DBUser> user = SignUp("dev-42");
  PlayerAPI::AddCoins(25.5f, false);
  WaitForCloud("Coins", 75.5);
  PlayerAPI::SetLevel(3);  // after the first write landed: concurrent writes end with the last to complete
  WaitForCloud("CurrentLevel", 3);
  std::optional<DBUser> found = Live(AuthAPI::GetUserByDeviceId("dev-42"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->UserId(), user->UserId());
  EXPECT_EQ(found->Coins(), 75.5f);
  // Comparing the whole JSON text catches a field lost or altered on the round trip, which the two
  // checks above would miss.
  EXPECT_EQ(ToJsonText(*found), ToJsonText(*user));
  EXPECT_FALSE(Live(AuthAPI::GetUserByDeviceId("someone-else")));
}

// The device stands at level 12 while the cloud copy, written here with the admin key, stands at
// level 15 with 300 coins. The offline mark makes the next save weigh the two copies, and the one
// that got further wins.
TEST_F(LiveServerTest, AfterAnOfflineRunTheFurtherCloudCopyIsAdoptedAndWrittenBack) {
  std::shared_ptr<DBUser> user = SignUp();
  DBUser cloud = *user;
  cloud.SetCurrentLevel(15);
  cloud.SetCoins(300);
  cloud.SetUpdateUser(true);
  Write("/Users/" + user->UserId() + ".json", Json::parse(ToJsonText(cloud)));
  user->SetCurrentLevel(12);
  CommonData::settingsPrefs->SetWasOffline(true);

  // Adoption shows first in the local player. The cloud's UpdateUser was written as true, so
  // seeing it false there proves that the adopted record was written back and not just read.
  PlayerAPI::SaveUser();
  RunUntil([&] { return CommonData::dbUser->CurrentLevel() == 15; });
  WaitForCloud("UpdateUser", false);
  EXPECT_EQ(CommonData::dbUser->Coins(), 300.0f);
  EXPECT_EQ(Read("/Users/" + user->UserId() + ".json")["CurrentLevel"], 15);
}

// The device id given at sign-up and CommonData::deviceId must agree, since the record is created
// under one and looked up under the other.
TEST_F(LiveServerTest, CreatingAPlayerWritesItOnceAndFindsItAgain) {
  SignUpAccount("dev-new");
  CommonData::deviceId = "dev-new";
  std::shared_ptr<DBUser> created = Live(AuthAPI::CreateUser(std::make_shared<DBUser>("Noa")));
  ASSERT_TRUE(created);
  EXPECT_TRUE(CommonData::isRegistering);
  EXPECT_EQ(Read("/Users/" + created->UserId() + ".json")["Username"], "Noa");

  // Cleared by hand so that the last check means something: a second CreateUser on the same device
  // must return the stored "Noa", ignore the new name and leave the flag unset.
  CommonData::isRegistering = false;
  std::shared_ptr<DBUser> again = Live(AuthAPI::CreateUser(std::make_shared<DBUser>("Other name")));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Username(), "Noa");
  EXPECT_FALSE(CommonData::isRegistering);
}

// A page holds five entries, taken from the top of the board but listed in ascending order.
// Passing true starts again from the top, and false continues below the last page.
TEST_F(LiveServerTest, LeaderboardPagesWalkDownTheIndexedBoard) {
  // Level 8 with the 50 starting coins gives the combined value 8.0005 that is used at the end of
  // the test.
  SignUp()->SetCurrentLevel(8);
  int id = 0;
  for (double value : {9.0, 8.0, 7.5, 7.0, 6.0, 5.0, 4.0})
    Write("/UserLeaderboard/p" + std::to_string(id++) + ".json",
          Json{{"Username", "p"}, {"CombinedLevelCoins", value}});
  // A missing page and an empty one both come out as an empty list here, so the end of the board
  // is checked on the optional itself.
  auto values = [](const std::optional<std::vector<UserLeaderboard>>& page) {
    std::vector<double> out;
    for (const UserLeaderboard& entry : page.value_or(std::vector<UserLeaderboard>()))
      out.push_back(entry.combinedLevelCoins);
    return out;
  };
  // Seven values make two pages: 9 down to 6, then 5 and 4. The third call finds nothing, returns
  // no page and puts the paging position back to 0.
  EXPECT_EQ(values(Live(PlayerAPI::GetLeaderboard(true, ""))), (std::vector<double>{6, 7, 7.5, 8, 9}));
  EXPECT_EQ(values(Live(PlayerAPI::GetLeaderboard(false, ""))), (std::vector<double>{4, 5}));
  EXPECT_FALSE(Live(PlayerAPI::GetLeaderboard(false, "")));
  EXPECT_EQ(PlayerAPI::lastValLeaderboard, 0.0f);

  EXPECT_TRUE(Live(PlayerAPI::SaveUserLeaderboardRemotly(false)));  // the player's own entry: 8.0005
  // The player's 8.0005 falls between 8 and 9, which pushes 6 off the five-entry page.
  EXPECT_EQ(values(Live(PlayerAPI::GetLeaderboard(true, ""))),
            (std::vector<double>{7, 7.5, 8, PlayerAPI::GetCombinedValue(50, 8), 9}));
}

// Four times are stored and three requested, so 45 is left out and the board runs 12.5, 20, 31.
TEST_F(LiveServerTest, ALevelBoardIsReadFastestFirst) {
  SignUp();
  int id = 0;
  for (float time : {31.0f, 12.5f, 20.0f, 45.0f}) {
    std::string name = "p" + std::to_string(id++);
    Write("/LevelLeaderboard/8/" + name + ".json", Json{{"Username", name}, {"CompleteTime", time}});
  }
  std::optional<std::vector<LevelUser>> board = Live(LevelAPI::GetLeaderboard(true, "CompleteTime", 8, 3));
  ASSERT_TRUE(board);
  ASSERT_EQ(board->size(), 3u);
  EXPECT_EQ(board->front().completeTime, 12.5f);
  EXPECT_EQ(board->back().completeTime, 31.0f);

  EXPECT_TRUE(Live(LevelAPI::SaveLevelTimeRemotly(8, 15)));
  const Json mine = Read("/LevelLeaderboard/8/" + CommonData::authUser->uid + ".json");
  EXPECT_EQ(mine["CompleteTime"], 15.0);
  // The stamp must be in milliseconds: a present-day time in seconds is about 1.7e9 and would fail
  // this bound.
  EXPECT_GT(mine["CreatedAt"].get<double>(), 1.6e12);
  // The read above filled the cache with 12.5, 20 and 31. Saving 15 puts it second and drops 31,
  // so the cache still holds three entries.
  EXPECT_EQ(LevelAPI::levelLeaderboardLocal[8].size(), 3u);
  EXPECT_EQ(LevelAPI::levelLeaderboardLocal[8][1].completeTime, 15.0f);
}

TEST_F(LiveServerTest, TheUpgradeRecordAndAReportGoToTheirOwnersNodes) {
  SignUp();
  CommonData::SetDBUpgradeItem(
      std::make_shared<DBUpgradeItem>(std::vector<DBUpgradeListItem>{{"france", "tower", 2, std::nullopt}}));
  EXPECT_TRUE(Live(UpgradeItemAPI::SaveOnline()));
  std::optional<DBUpgradeItem> items = Live(UpgradeItemAPI::GetOnline(CommonData::authUser->uid));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->items.size(), 1u);
  EXPECT_EQ(items->items[0].ItemName(), "tower");

  bool reported = false;
  // The callback sets a local captured by reference, so the test has to wait for it before it
  // reads the node or leaves the scope.
  ReportAPI::SaveOnline(1234, "the board froze", [&] { reported = true; });
  RunUntil([&] { return reported; });
  EXPECT_EQ(Read("/Reports/" + CommonData::authUser->uid + ".json")["Desc"], "the board froze");
}

TEST_F(LiveServerTest, RemoteTuningAndServerTimeComeFromTheServer) {
  // Starting values that differ from what the server sends, so that a change can only come from
  // the fetched configuration.
  ScopedValue clue(Prices::CLUE_PRICE, 10.0f);
  ScopedValue start(Prices::START_COINS, 50);
  ASSERT_EQ(
      Call("PATCH", "/v1/config", R"({"entries":{"clue_price":"12","start_coins":"7.5"}})", server->AdminKey()).status,
      200);
  database->RemoteConfigFetch();
  RunUntil([] { return DatabaseManager::isRemoteConfigFetched; });
  // Fetching alone does not change the prices; this call applies them. The text "12" becomes the
  // clue price, while "7.5" is not a whole number and leaves START_COINS at 50.
  Prices::ApplyRemoteValues();
  EXPECT_EQ(Prices::CLUE_PRICE, 12.0f);
  EXPECT_EQ(Prices::START_COINS, 50);

  const double before =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  // -2 stands for "no answer yet", and the wait ends as soon as the callback stores something
  // else.
  double time = -2;
  TimeHandler::GetTime([&](double answer) { time = answer; });
  RunUntil([&] { return time != -2; });
  // Both times are in milliseconds, so the tolerance is one minute.
  EXPECT_NEAR(time, before, 60000);
}

// The first call returns the message and marks it as shown on this device, which is why the same
// request then comes back empty.
TEST_F(LiveServerTest, OperatorMessagesShowOnce) {
  SignUp();
  Write("/Messages/7.json", Json{{"MessageId", 7}, {"Title", "News"}, {"Desc", "A new island"}, {"Show", true}});
  std::vector<Message> shown = Live(MessagesAPI::GetMessages());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].desc, "A new island");
  EXPECT_TRUE(Live(MessagesAPI::GetMessages()).empty());
}

// Follows a reward from push to card to tap to both saves. The interface and the news listeners
// are set up before the backend connection, so that an arriving push has somewhere to go.
TEST_F(LiveServerTest, APushedCoinRewardTakenOnItsCardReachesTheDeviceAndTheCloud) {
  MakeUi();
  ListenToSocialNews();
  SignUp()->SetCoins(10);
  database->InitBackend();
  RunUntil([] { return CommonData::backendConnected; });
  const Json everyone = Json{{"all", true}, {"data", {{"coinsreward", "25"}}}};
  // The stream is opened once the device has registered; send until the push reaches it.
  RunUntil([&] {
    // An early send reaches no device and reports 0. The loop stops at the first send that reports
    // 1, so the reward is delivered once.
    return Json::parse(Call("POST", "/v1/push/send", everyone.dump(), server->AdminKey()).body).value("reached", 0) == 1;
  });
  engine::SceneObject* card = nullptr;
  // The condition also stores what it finds, so the card is ready for use when the wait ends.
  RunUntil([&] { return (card = DialogController::instance->dialogCanvas->Find("coins_w_effect")) != nullptr; });
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(CommonData::dbUser->Coins(), 10.0f) << "nothing before the tap";
  card->Find("button_container/buy_button")->GetComponent<engine::Button>()->Click();
  // 10 coins plus the pushed 25. The player and the device store are checked straight after the
  // click without running a frame, so both must change within it; only the cloud copy is waited
  // for.
  EXPECT_EQ(CommonData::dbUser->Coins(), 35.0f);
  EXPECT_EQ(Json::parse(Store().Read("User").value)["Coins"], 35) << "saved on the device";
  WaitForCloud("Coins", 35);
}

}  // namespace
}  // namespace lex
