// The leaderboard dialog over the boards as the cloud holds them: pages of five up to fifty, the
// end of a board, players listed once by their key, the level board's order and texts, the
// badges of reused rows, pictures, and the player's own row.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "player/cloud_fixture.h"
#include "social/leaderboard_dialog.h"
#include "social/social_dialogs.h"
#include "social/social_hooks.h"
#include "puzzle/level_api.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using engine::SceneObject;
using testing_support::Json;

class LeaderboardTest : public testing_support::CloudFixture {
 protected:
  // The level board is read through a static hook, which is connected to LevelAPI here. The
  // destructor resets it because it would otherwise stay set for later tests.
  LeaderboardTest() {
    MakeUi();
    LocalizationManager::instance->currentLanguageID = 2;  // English: texts read easily in failures
    SocialHooks::levelLeaderboard = LevelAPI::GetLeaderboard;
    SignIn("me");
  }
  ~LeaderboardTest() override { SocialHooks::Reset(); }

  static std::string L(const std::string& key) { return TextUtils::GetLocalText(key); }
  SceneObject* Dialog() { return DialogController::instance->leaderboardDialog.get(); }
  SceneObject* Grid() { return Dialog()->Find("list/grid"); }
  // The rows shown, in order (the list's last child is the load-more button).
  std::vector<SceneObject*> Rows() {
    // The list is built anew on each call and leaves out rows waiting to be destroyed. Tests call
    // it again after loading or reopening instead of keeping an earlier result.
    std::vector<SceneObject*> rows;
    for (SceneObject* child : Grid()->Children())
      if (child->Name() != "loadmore_button" && !child->IsDestroyPending()) rows.push_back(child);
    return rows;
  }
  std::string Text(SceneObject* row, const std::string& path) { return TextUtils::GetText(row->Find(path)); }
  // Reads the object's own active flag, not that of its parents, so a mark can count as shown
  // inside a hidden row. The path has to exist in the row.
  bool Shown(SceneObject* row, const std::string& path) { return row->Find(path)->ActiveSelf(); }
  void Entry(const std::string& board, const std::string& userId, const std::string& name, int level, float coins,
             bool vip = false, const std::string& photo = "") {
    // Writes straight into the backend's tree, as if other players had sent their entries. The
    // combined value is computed by the game's own function so that it agrees with the level and
    // coins beside it; an empty photo is stored as null.
    backend->SetNode(board + "/" + userId,
                     Json{{"Username", name}, {"Level", level}, {"Coins", coins},
                          {"CombinedLevelCoins", PlayerAPI::GetCombinedValue(coins, level)},
                          {"PhotoURL", photo.empty() ? Json() : Json(photo)}, {"IsVIP", vip}});
  }
  void Open(const std::string& sortBy, int level = -1) {
    SocialDialogs::OpenLeaderboard(sortBy, level);
    Settle();
  }
  // Clicks the real button and waits for the page to arrive, so Rows can be read right after it
  // returns.
  void LoadMore() {
    Grid()->Find("loadmore_button")->GetComponent<engine::Button>()->Click();
    Settle();
  }
  void Close() {
    Dialog()->Find("exit_butt")->GetComponent<engine::Button>()->Click();
    game.Seconds(1);
  }
  // Sprites are compared with the dialog's default one, which tells whether a picture was put in
  // place without looking at its pixels.
  engine::Sprite Picture(SceneObject* row) {
    return row->Find("data_container/profile_img_container/profile_img")->GetComponent<engine::Image>()->sprite;
  }
};

// Levels run from 100 to 159, so the highest comes first: Player 59, whose level 159 is shown as
// 160. The fiftieth row is then Player 10, as 59 - 49 = 10.
TEST_F(LeaderboardTest, PagesOfFiveGrowToFiftyAndNoFurther) {
  for (int i = 0; i < 60; ++i) Entry("UserLeaderboard", "p" + std::to_string(i), "Player " + std::to_string(i), 100 + i, 10);
  Open("General");
  ASSERT_EQ(Rows().size(), 5u);
  EXPECT_EQ(Text(Rows()[0], "position_text"), ".1");
  EXPECT_EQ(Text(Rows()[0], "data_container/name"), "Player 59");
  EXPECT_EQ(Text(Rows()[0], "data_container/user_container/level_text"), L("LEVEL_TITLE") + " 160");
  EXPECT_EQ(Text(Rows()[0], "data_container/user_container/coins_container/coins_text"), "10");
  EXPECT_TRUE(Shown(Rows()[0], "data_container/crown"));
  EXPECT_FALSE(Shown(Rows()[1], "data_container/crown"));
  EXPECT_EQ(TextUtils::GetText(Dialog()->Find("ribbon/title_text")), L("LEADERBOARD_TITLE"));
  // Nine clicks on top of the first page: 5 + 9 * 5 = 50 rows. The next click must add nothing and
  // open a message, although ten more entries exist.
  for (int page = 2; page <= 10; ++page) LoadMore();
  ASSERT_EQ(Rows().size(), 50u);
  EXPECT_EQ(Text(Rows()[49], "position_text"), ".50");
  EXPECT_EQ(Text(Rows()[49], "data_container/name"), "Player 10");
  LoadMore();
  EXPECT_EQ(Rows().size(), 50u);
  EXPECT_NE(DialogController::instance->dialogCanvas->Find("general_dialog"), nullptr) << "CANT_LOAD_MORE";
}

// Opening the board also writes the signed-in player's entry, so six entries become seven. The
// first page takes five and the second gets two; a page that isn't full marks the end and hides
// the button.
TEST_F(LeaderboardTest, TheLoadMoreButtonGoesAtTheEndOfTheBoard) {
  for (int i = 0; i < 6; ++i) Entry("UserLeaderboard", "p" + std::to_string(i), "Player " + std::to_string(i), 10 + i, 0);
  Open("General");
  EXPECT_TRUE(Grid()->Find("loadmore_button")->ActiveSelf());
  LoadMore();  // the six and the player's own entry: two more
  EXPECT_EQ(Rows().size(), 7u);
  EXPECT_FALSE(Grid()->Find("loadmore_button")->ActiveSelf());
}

// Names may repeat, so a player is recognised by the key. The six tied entries follow the two
// Sams, which puts the page break in the middle of the tie: the first page ends after the third of
// them, and the next one meets equal values again.
TEST_F(LeaderboardTest, PlayersOfOneNameAreBothListedAndEachPlayerOnce) {
  Entry("UserLeaderboard", "sam1", "Sam", 20, 0);
  Entry("UserLeaderboard", "sam2", "Sam", 19, 0);
  for (int i = 0; i < 6; ++i) Entry("UserLeaderboard", "tie" + std::to_string(i), "Tie " + std::to_string(i), 5, 0);
  Open("General");
  ASSERT_EQ(Rows().size(), 5u);
  EXPECT_EQ(Text(Rows()[0], "data_container/name"), "Sam");
  EXPECT_EQ(Text(Rows()[1], "data_container/name"), "Sam");
  LoadMore();  // a page that reads tied entries again lists only the new ones
  // Position and name are joined, so two rows of one name still differ. A row listed twice under
  // the same position would make the set smaller than the row count.
  std::set<std::string> names;
  for (SceneObject* row : Rows()) names.insert(Text(row, "position_text") + Text(row, "data_container/name"));
  EXPECT_EQ(names.size(), Rows().size());
  // The rows don't show the key, so the dialog's own list is checked: insert reports false for a
  // userId that is already in the set.
  std::set<std::string> players;
  for (const UserLeaderboard& entry : Dialog()->GetComponent<LeaderboardDialog>()->leaderboardUsers)
    EXPECT_TRUE(players.insert(entry.userId).second) << entry.userId << " twice";
}

// The same dialog object is opened twice, so the message made visible by the failed read has to be
// hidden again when rows arrive. Closing in between makes the second opening a full one.
TEST_F(LeaderboardTest, ABoardThatCannotBeReadSaysSoAndTheMessageGoesOnceRowsCome) {
  SceneObject* message = Dialog()->Find("list/empty_text");
  online->connected = false;
  Open("General");
  EXPECT_TRUE(Rows().empty());
  ASSERT_TRUE(message->ActiveSelf());
  EXPECT_EQ(TextUtils::GetText(message), L("LEADERBOARD_EMPTY"));
  Close();
  online->connected = true;
  Entry("UserLeaderboard", "p1", "Noa", 10, 5);
  Open("General");
  EXPECT_EQ(Rows().size(), 2u) << "Noa and the player's own entry";
  EXPECT_FALSE(message->ActiveSelf());
}

// The general board is opened first so that a row exists with its VIP badge on. The level board
// then reuses that row, and a badge that isn't switched off would show up on Racer b.
TEST_F(LeaderboardTest, ALevelBoardListsTheFastestFirstWithoutBadgesOrLoadMore) {
  Entry("UserLeaderboard", "v1", "Vera", 50, 10, true);
  Open("General");
  ASSERT_TRUE(Shown(Rows()[0], "data_container/vip"));
  Close();
  // The times are stored out of order, so the order b, c, a (9.125, 12.5, 31) can't come from the
  // ids. 9.125 lies exactly halfway between two-decimal values and is shown as 9.12.
  for (auto [id, time] : {std::pair{"a", 31.0f}, std::pair{"b", 9.125f}, std::pair{"c", 12.5f}})
    backend->SetNode(std::string("LevelLeaderboard/3/") + id, Json{{"Username", std::string("Racer ") + id}, {"CompleteTime", time}});
  Open("CompleteTime", 3);
  ASSERT_EQ(Rows().size(), 3u);
  // The dot follows the number here, while the general board puts it in front.
  EXPECT_EQ(Text(Rows()[0], "position_text"), "1.");
  EXPECT_EQ(Text(Rows()[0], "data_container/name"), "Racer b");
  EXPECT_EQ(Text(Rows()[0], "data_container/user_container/level_text"), L("COMPLETE_TIME") + " 9.12 " + L("SECONDS_SHORT"));
  EXPECT_EQ(Text(Rows()[2], "data_container/name"), "Racer a");
  EXPECT_TRUE(Shown(Rows()[0], "data_container/crown"));
  EXPECT_FALSE(Shown(Rows()[0], "data_container/vip")) << "a reused row keeps no badge";
  EXPECT_FALSE(Rows()[0]->Find("data_container/user_container/coins_container")->ActiveSelf());
  EXPECT_FALSE(Grid()->Find("loadmore_button")->ActiveSelf());
  EXPECT_FALSE(Dialog()->Find("tabs")->ActiveSelf());
  // The title shows the level number as it was passed in, 3, without the one added to player
  // levels on the general board.
  EXPECT_EQ(TextUtils::GetText(Dialog()->Find("ribbon/title_text")), FormatText(L("LEVEL_TOP_5"), {"3"}));
}

// The three addresses cover a picture that loads, one the backend doesn't have and one with a
// scheme that isn't accepted. The last two must end at the same default picture.
TEST_F(LeaderboardTest, PicturesFallBackToTheDefaultAndThePlayersOwnRowIsMarked) {
  std::ifstream png(std::string(LEXICARTA_GENERATED_DIR) + "/Images/UI/white.png", std::ios::binary);
  backend->files["/pic.png"] = std::string(std::istreambuf_iterator<char>(png), {});
  Entry("UserLeaderboard", "a", "Ann", 30, 0, false, std::string(testing_support::FakeBackend::kBaseUrl) + "/pic.png");
  Entry("UserLeaderboard", "b", "Ben", 29, 0, false, std::string(testing_support::FakeBackend::kBaseUrl) + "/gone.png");
  Entry("UserLeaderboard", "c", "Cid", 28, 0, false, "file:///etc/passwd");
  // Set before opening, because the player's entry is written then. Level 27 places it fourth,
  // after 30, 29 and 28, so its position is known.
  CommonData::dbUser->SetCurrentLevel(27);
  Open("General");
  ASSERT_EQ(Rows().size(), 4u);
  engine::Sprite fallback = Dialog()->GetComponent<LeaderboardDialog>()->userImg;
  EXPECT_NE(Picture(Rows()[0]), fallback);
  EXPECT_EQ(Picture(Rows()[1]), fallback) << "a picture that does not come";
  EXPECT_EQ(Picture(Rows()[2]), fallback) << "an address that is not http or https";
  EXPECT_EQ(Text(Rows()[3], "data_container/name"), "Dana");
  EXPECT_TRUE(Shown(Rows()[3], "own_mark"));
  EXPECT_FALSE(Shown(Rows()[0], "own_mark"));

  Close();
  // With Ann gone, Ben moves up into the row that held her picture. His own can't be loaded, so
  // the row has to return to the default instead of keeping the old one.
  backend->tree["UserLeaderboard"].erase("a");  // the row that showed Ann's picture now shows Ben
  Open("General");
  EXPECT_EQ(Picture(Rows()[0]), fallback);
}

// The refusal must come before the player's entry is written, hence the look at the backend as
// well as at the dialog. Once the player is VIP, the same call opens the board and writes the
// entry.
TEST_F(LeaderboardTest, TheVIPBoardIsForVIPPlayersOnly) {
  Entry("VIPUserLeaderboard", "v", "Vera", 3, 0, true);
  Open("VIP");
  EXPECT_FALSE(Dialog()->ActiveSelf());
  EXPECT_EQ(TextUtils::GetText(DialogController::instance->dialogCanvas->Find("general_dialog/desc_text")),
            FormatText(L("NO_VIP"), {L("VIP")}));
  EXPECT_TRUE(backend->Node("VIPUserLeaderboard/me").is_null()) << "nothing written";

  CommonData::dbUser->SetIsVIP(true);
  Open("VIP");
  ASSERT_TRUE(Dialog()->ActiveSelf());
  EXPECT_EQ(Text(Rows()[0], "data_container/name"), "Vera");
  EXPECT_FALSE(backend->Node("VIPUserLeaderboard/me").is_null()) << "the player's own entry went first";
}

}  // namespace
}  // namespace lex
