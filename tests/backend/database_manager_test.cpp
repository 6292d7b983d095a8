/*
 * Runs DatabaseManager and DatabaseReference against an in-memory backend, checking both the
 * results and the requests that were sent. A test fills the backend's tree, awaits a read or
 * write, and then looks at the returned value, the tree, the recorded requests or the log. Broken
 * answers and service errors are queued as overrides, which replace the normal answer once each.
 * Fetching the configuration and starting the services are not awaited, so those tests let them
 * finish with Settle before looking at the static state they leave behind.
 */
#include <gtest/gtest.h>

#include "backend/db_upgrade_item.h"
#include "backend/level_user.h"
#include "player/cloud_fixture.h"
#include "player/log_capture.h"
#include "player/prices.h"

namespace lex {
namespace {

using testing_support::FakeBackend;
using testing_support::Json;
using testing_support::LogCapture;

class DatabaseManagerTest : public testing_support::CloudFixture {
 protected:
  // Starting point for the references in these tests; Child("Users") below it is requested as
  // "/Users.json".
  DatabaseReference Root() { return DatabaseReference(FakeBackend::kBaseUrl); }
  // Stores seven entries, e0 with 9 down to e6 with 4. Key order runs against value order, so a
  // page sorted by key would fail the tests.
  void FillBoard() {
    int id = 0;
    for (float value : {9.0f, 8.0f, 7.5f, 7.0f, 6.0f, 5.0f, 4.0f})
      backend->SetNode("Board/e" + std::to_string(id++), Json{{"Username", "p"}, {"CompleteTime", value}});
  }
  // Keeps the order of the page. A missing list reads as an empty one here, so tests that must
  // tell them apart look at page.list itself.
  std::vector<float> Times(const EndLessObj<LevelUser>& page) {
    std::vector<float> times;
    for (const LevelUser& entry : page.list.value_or(std::vector<LevelUser>())) times.push_back(entry.completeTime);
    return times;
  }
  // Builds an answer to queue in backend->overrides. Status 0 stands for a request that got no
  // answer.
  platform::HttpResponse Answer(int status, std::string body) {
    platform::HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
  }
};

TEST_F(DatabaseManagerTest, AQueryMatchingTwoRecordsYieldsTheLastInQueryOrder) {
  // "b" is stored before "a" on purpose. Both match "d1", and the tie is ordered by key, so "b"
  // comes last in the query although "a" was stored last.
  backend->SetNode("Users/b", Json{{"DeviceId", "d1"}, {"UserId", "b"}, {"Username", "Second"}});
  backend->SetNode("Users/a", Json{{"DeviceId", "d1"}, {"UserId", "a"}, {"Username", "First"}});
  backend->SetNode("Users/c", Json{{"DeviceId", "d2"}, {"UserId", "c"}});
  std::optional<DBUser> user = Await(DatabaseManager::GetData<DBUser>(Root().Child("Users"), "", "DeviceId", "d1"));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->UserId(), "b");
  const FakeBackend::Seen* seen = backend->LastRequestTo("/Users.json");
  ASSERT_TRUE(seen);
  // Query values are JSON, so a string keeps its quotes after URL decoding.
  EXPECT_EQ(seen->query.at("orderBy"), "\"DeviceId\"");
  EXPECT_EQ(seen->query.at("equalTo"), "\"d1\"");

  LogCapture log;
  // No record has "d9", so the query answers with an empty object, which gives no value and a log
  // line.
  EXPECT_FALSE(Await(DatabaseManager::GetData<DBUser>(Root().Child("Users"), "", "DeviceId", "d9")));
  EXPECT_TRUE(log.Contains("error - no children"));
}

TEST_F(DatabaseManagerTest, ARecordsOnlyListFieldIsReadThroughTheWrappingRule) {
  // The null ItemDesc is part of the check: it must not make the record unreadable.
  backend->SetNode("UserItems/u1",
                   Json::parse(R"({"Items":[{"LandName":"egypt","ItemName":"boat","ItemLevel":2,"ItemDesc":null}]})"));
  backend->SetNode("UserItems/u2", Json::parse(R"({"Items":[]})"));
  std::optional<DBUpgradeItem> items = Await(DatabaseManager::GetData<DBUpgradeItem>(Root().Child("UserItems"), "u1"));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->items.size(), 1u);
  EXPECT_EQ(items->items[0].LandName(), "egypt");
  EXPECT_EQ(items->items[0].ItemLevel(), 2);
  // An empty list is still a record. The result has a value with no items in it, unlike a read
  // that finds nothing.
  std::optional<DBUpgradeItem> empty = Await(DatabaseManager::GetData<DBUpgradeItem>(Root().Child("UserItems"), "u2"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->items.empty());
  // Writing uses the same "Items" wrapper as reading, even when the list is empty.
  EXPECT_EQ(ToJsonText(*empty), R"({"Items":[]})");
}

TEST_F(DatabaseManagerTest, PagesWalkDownFromTheHighestValues) {
  FillBoard();
  const DatabaseReference board = Root().Child("Board");
  // A first page does not use the position it is given: as an upper bound, 3 would match nothing,
  // since the lowest value is 4. The five highest entries come back in rising order, and
  // lastSavedVal is the lowest of them, 6, where the next page down would continue.
  EndLessObj<LevelUser> first = Await(DatabaseManager::GetEndless<LevelUser>(3, true, board, "CompleteTime", 5));
  EXPECT_EQ(Times(first), (std::vector<float>{6, 7, 7.5f, 8, 9}));
  EXPECT_EQ(first.lastSavedVal, 6.0f);
  EXPECT_EQ(backend->LastRequestTo("/Board.json")->query.at("limitToLast"), "5");

  // The upper bound is inclusive, so the entry at 7.5 comes back again and has to be dropped. One
  // entry more than the page size is requested to make up for it: with a size of 5 the limit is 6.
  // Here 4, 5, 6, 7 and 7.5 match, and the page holds the first four.
  EndLessObj<LevelUser> next = Await(DatabaseManager::GetEndless<LevelUser>(7.5f, false, board, "CompleteTime", 5));
  EXPECT_EQ(Times(next), (std::vector<float>{4, 5, 6, 7}));
  EXPECT_EQ(next.lastSavedVal, 4.0f);
  const FakeBackend::Seen* asked = backend->LastRequestTo("/Board.json");
  EXPECT_EQ(asked->query.at("limitToLast"), "6");
  EXPECT_EQ(asked->query.at("endAt"), "7.5");

  // The entry at 4 is the one match and is dropped as already seen. The end is reported as a
  // missing list with position 0, not as an empty list.
  EndLessObj<LevelUser> end = Await(DatabaseManager::GetEndless<LevelUser>(4, false, board, "CompleteTime", 5));
  EXPECT_FALSE(end.list);
  EXPECT_EQ(end.lastSavedVal, 0.0f);
}

TEST_F(DatabaseManagerTest, APositionThatRoundedPastItsEntryLosesNoEntry) {
  // 310.28785 is 310.287841... as a float: a page that ended there asks for entries up to a
  // little below the entry that ended it, so the next page may be full of new entries or short.
  const std::vector<std::vector<double>> boards = {{290.0, 300.5, 305.1, 310.28785, 312.25},
                                                   {300.5, 310.28785, 312.25}};
  // With pages of 2, both boards start with 310.28785 and 312.25. The next request, for up to
  // three entries, matches 290, 300.5 and 305.1 on the first board and just 300.5 on the second.
  // None of these is a repeat, so dropping the last one unseen would lose an entry.
  for (size_t b = 0; b < boards.size(); ++b) {
    const std::string path = "Board" + std::to_string(b);
    int id = 0;
    for (double value : boards[b]) {
      LevelUser entry;
      entry.completeTime = static_cast<float>(value);
      Json stored = Json::parse(ToJsonText(entry));
      // The record is written from a LevelUser, which holds a float, and then gets the double
      // back. Without this the stored value would equal the rounded position and the case would
      // not arise.
      stored["CompleteTime"] = value;
      backend->SetNode(path + "/e" + std::to_string(id++), stored);
    }
    std::vector<float> seen;
    EndLessObj<LevelUser> page = Await(DatabaseManager::GetEndless<LevelUser>(-1, true, Root().Child(path), "CompleteTime", 2));
    // A missing list ends the walk. The limit of five pages stops the test if the position never
    // moves down.
    for (int pages = 0; page.list && pages < 5; ++pages) {
      const std::vector<float> times = Times(page);
      // Entries rise within a page while the pages go down, so each page is put in front of the
      // ones before it.
      seen.insert(seen.begin(), times.begin(), times.end());
      page = Await(DatabaseManager::GetEndless<LevelUser>(page.lastSavedVal, false, Root().Child(path), "CompleteTime", 2));
    }
    std::vector<float> expected;
    // Rounded the same way as the values read back, so the comparison can be exact.
    for (double value : boards[b]) expected.push_back(static_cast<float>(value));
    EXPECT_EQ(seen, expected) << "board " << b << ": every entry once, in order";
  }
}

TEST_F(DatabaseManagerTest, PagesFromTheLowestValuesWalkUp) {
  FillBoard();
  const DatabaseReference board = Root().Child("Board");
  // In this direction lastSavedVal is the highest value of the page, here 6.
  EndLessObj<LevelUser> first =
      Await(DatabaseManager::GetEndlessFromLowest<LevelUser>(-1, true, board, "CompleteTime", 3));
  EXPECT_EQ(Times(first), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(first.lastSavedVal, 6.0f);
  // Continues above 6 without repeating it: 7, 7.5 and 8 make a full page of three.
  EndLessObj<LevelUser> next =
      Await(DatabaseManager::GetEndlessFromLowest<LevelUser>(6, false, board, "CompleteTime", 3));
  EXPECT_EQ(Times(next), (std::vector<float>{7, 7.5f, 8}));
  EXPECT_EQ(next.lastSavedVal, 8.0f);
}

TEST_F(DatabaseManagerTest, OfflineNothingIsAskedAndNothingWritten) {
  // With no connection each call still finishes, with an empty or false result, so a caller that
  // waits is not left hanging. The last check shows that nothing was sent at all.
  online->connected = false;
  EXPECT_FALSE(Await(DatabaseManager::GetData<DBUser>(Root().Child("Users"), "u1")));
  EXPECT_FALSE(Await(DatabaseManager::GetListData<DBUser>(Root().Child("Users"))));
  EXPECT_FALSE(Await(DatabaseManager::SetData(Root().Child("Users"), DBUser("Dana"), "u1")));
  EXPECT_FALSE(Await(DatabaseManager::RemoveData(Root().Child("Users"), "u1")));
  EndLessObj<LevelUser> page = Await(DatabaseManager::GetEndless<LevelUser>(5, false, Root(), "CompleteTime"));
  EXPECT_EQ(page.lastSavedVal, 0.0f);
  EXPECT_FALSE(page.list);
  EXPECT_TRUE(backend->requests.empty());
}

TEST_F(DatabaseManagerTest, WritesReplaceTheNodeAndCarryThePlayersCredential) {
  // The second field is the token that must appear as "Bearer token-1" in the requests.
  CommonData::authUser = std::make_shared<AuthAccount>(AuthAccount{"u1", "token-1", "", true});
  // A field the new record does not have. It must be gone after the write, which shows that the
  // node is replaced and not merged.
  backend->SetNode("Users/u1", Json{{"Old", true}});
  EXPECT_TRUE(Await(DatabaseManager::SetData(Root().Child("Users"), DBUser("Dana"), "u1")));
  EXPECT_FALSE(backend->Node("Users/u1").contains("Old"));
  EXPECT_EQ(backend->Node("Users/u1")["Username"], "Dana");
  EXPECT_EQ(backend->requests.back().authorization, "Bearer token-1");
  EXPECT_TRUE(Await(DatabaseManager::RemoveData(Root().Child("Users"), "u1")));
  // Node() gives null for a removed node.
  EXPECT_TRUE(backend->Node("Users/u1").is_null());
}

TEST_F(DatabaseManagerTest, BrokenAnswersAndServiceErrorsFailTheTaskWithALogLine) {
  const platform::HttpResponse answers[] = {
      Answer(200, R"({"u1":{"Username":"Da)"),          // truncated
      Answer(200, "<html>gateway</html>"),              // not JSON
      Answer(200, R"({"u1":{"Coins":"many"}})"),        // wrong shape
      Answer(401, R"({"error":"Permission denied"})"),  // refused
      Answer(0, ""),                                    // no answer at all
  };
  for (const platform::HttpResponse& answer : answers) {
    backend->overrides["/Users.json"].push_back(answer);
    // A new capture for each answer, so a line logged for an earlier one cannot satisfy the check.
    LogCapture log;
    // The task is kept because Await gives just an empty result. Whether the read failed or found
    // nothing can be told from the task alone.
    engine::Task<std::optional<DBUser>> read =
        DatabaseManager::GetData<DBUser>(Root().Child("Users"), "", "UserId", "u1");
    EXPECT_FALSE(Await(read)) << answer.body;
    EXPECT_TRUE(read.IsFaulted()) << answer.body;
    EXPECT_FALSE(log.lines.empty()) << answer.body;
  }
  backend->overrides["/Users.json"].push_back(Answer(500, ""));
  // The key "Users" under the root leads to the same "/Users.json" path that the 500 was queued
  // for.
  EXPECT_TRUE(Await(DatabaseManager::SetData(Root(), DBUser("Dana"), "Users")) == false);
  // One entry of the wrong type spoils the page: it comes back without a list and with position 0,
  // the same as at the end of a board.
  backend->overrides["/Board.json"].push_back(Answer(200, R"({"a":{"CompleteTime":"x"}})"));
  EndLessObj<LevelUser> page =
      Await(DatabaseManager::GetEndless<LevelUser>(-1, true, Root().Child("Board"), "CompleteTime"));
  EXPECT_FALSE(page.list);
  EXPECT_EQ(page.lastSavedVal, 0.0f);
}

TEST_F(DatabaseManagerTest, RemoteValuesAppearOnlyOnceAFetchHasFinished) {
  backend->config = {{"clue_price", "12"}, {"promotion_modulo", ""}};
  // The backend already holds the price, but a value is not visible until a fetch has brought it
  // in.
  EXPECT_FALSE(DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::clue_price));
  database->RemoteConfigFetch();
  Settle(5);
  EXPECT_EQ(DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::clue_price), "12");
  EXPECT_FALSE(DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::promotion_modulo));

  // A failed later fetch must leave the values of the earlier one in place.
  backend->overrides["/v1/config"].push_back(Answer(503, ""));
  database->RemoteConfigFetch();
  Settle(5);
  EXPECT_EQ(DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::clue_price), "12");  // the values fetched before
}

TEST_F(DatabaseManagerTest, AFailedFirstFetchStillMakesRemoteValuesAnswerNothing) {
  // The status is 200, but the entries are an array instead of an object, so there is nothing to
  // read keys from.
  backend->overrides["/v1/config"].push_back(Answer(200, R"({"entries":["clue_price"]})"));
  database->RemoteConfigFetch();
  Settle(5);
  // The flag says that a fetch has ended, not that it succeeded, so code waiting for it can go on
  // and use its own defaults.
  EXPECT_TRUE(DatabaseManager::isRemoteConfigFetched);
  EXPECT_FALSE(DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys::clue_price));
}

TEST_F(DatabaseManagerTest, StartingTheServicesSetsThePathsFetchesTheConfigurationAndConnects) {
  // The paths are static and may be set by an earlier test. Without the reset, the checks that a
  // failed start leaves them unset would prove nothing.
  DBPaths::Reset();
  EXPECT_FALSE(DBPaths::GetPath(DBPaths::Paths::Users));
  online->connected = false;
  database->InitBackend();
  Settle(5);
  EXPECT_FALSE(DBPaths::isPathsInit);

  online->connected = true;
  // The second start meets these two refusals of the health check. Each is used once, and the
  // check then answers normally again, so the third start can succeed with nothing else changed.
  backend->overrides["/healthz"] = {Answer(503, ""), Answer(503, "")};
  database->InitBackend();
  Settle(5);
  EXPECT_FALSE(DBPaths::isPathsInit);
  EXPECT_FALSE(CommonData::backendConnected);

  database->InitBackend();
  Settle(5);
  EXPECT_TRUE(DBPaths::isPathsInit);
  EXPECT_TRUE(CommonData::backendConnected);
  EXPECT_TRUE(DatabaseManager::isRemoteConfigFetched);
  ASSERT_TRUE(DBPaths::GetPath(DBPaths::Paths::VIPUserLeaderboard));
  // The path resolves to an address under the base URL, with ".json" added at the end.
  EXPECT_EQ(DBPaths::GetPath(DBPaths::Paths::VIPUserLeaderboard)->Url(),
            std::string(FakeBackend::kBaseUrl) + "/VIPUserLeaderboard.json");
}

TEST_F(DatabaseManagerTest, PushRewardsAreHandedToTheMainThreadAndReadInOrder) {
  CommonData::authUser = std::make_shared<AuthAccount>(AuthAccount{"u1", "token-1", "", true});
  // Sets the token that registration hands out. The stream request must carry the same one, which
  // shows that registration comes first.
  backend->overrides["/v1/push/register"].push_back(Answer(200, R"({"token":"push-1"})"));
  database->InitBackend();
  Settle(5);
  ASSERT_EQ(backend->streams.size(), 1u);
  ASSERT_TRUE(backend->LastRequestTo("/v1/push/stream"));
  EXPECT_EQ(backend->LastRequestTo("/v1/push/stream")->query.at("token"), "push-1");

  LogCapture log;
  // The event is raised by hand through the stored callback. It may only queue the rewards: the
  // log stays without them until a frame has run.
  backend->streams[0].onEvent("message",
                              R"({"data":{"spinsreward":"3","coinsreward":"25.5","other":"x","coinsreward2":"1"}})");
  backend->streams[0].onEvent("message", R"({"data":{"spinsreward":"2.5"}})");
  EXPECT_FALSE(log.Contains("push reward"));  // not before the next frame
  game.Frames(1);
  ASSERT_GE(log.lines.size(), 3u);
  // One message can carry both rewards, spins first and then coins.
  EXPECT_NE(log.lines[0].find("push reward of 3 spins"), std::string::npos);
  EXPECT_NE(log.lines[1].find("push reward of 25.5 coins"), std::string::npos);
  // Spins must be a whole number, so 2.5 is refused with a log line, while 25.5 coins was accepted
  // above.
  EXPECT_TRUE(log.Contains("\"spinsreward\" is not a whole number: 2.5"));
}

TEST(DatabaseReference, KeysArePercentEncodedInTheAddress) {
  // The trailing slash of the base is not doubled: the root itself becomes "/.json".
  DatabaseReference root("http://host:1/");
  EXPECT_EQ(root.Url(), "http://host:1/.json");
  // A slash inside a child path separates levels and is kept. Other special characters are encoded
  // in the address, space as %20 and plus as %2B, while Path() and Key() return the plain text.
  DatabaseReference node = root.Child("LevelLeaderboard/12").Child("a b+c");
  EXPECT_EQ(node.Path(), "LevelLeaderboard/12/a b+c");
  EXPECT_EQ(node.Key(), "a b+c");
  EXPECT_EQ(node.Url(), "http://host:1/LevelLeaderboard/12/a%20b%2Bc.json");
}

}  // namespace
}  // namespace lex
