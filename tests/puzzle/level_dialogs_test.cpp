// The level-play dialogs: the level dialog's ribbons and best times, the start banner, the level
// complete dialog, the enlarged picture, and the brain points of a won level.
#include "puzzle/board_test_support.h"
#include "puzzle/level_play_dialogs.h"

#include "engine/draw_list.h"
#include "engine/ui/image.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

// Runs the dialogs against two levels: level 1 is a plain riddle, level 2 a proverb with a 30
// second limit and the gold mark. The dialogs count levels from 1 while the vector counts from 0,
// so Open(2) shows levels[1] and Organize(levels[0]) plays level 1.
class LevelDialogs : public BoardTest {
 protected:
  LevelDialogs() {
    auto level = MakeLevel(LevelType::Proverb, {"CAT"}, {"CAT"});
    level->timeLimit = 30;
    level->isGoldLevel = true;
    LevelController::instance->levels = {MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}), level};
    // The switch is static and outlives the fixture. It is off here so that the best times appear
    // as rows in the dialog; the destructor turns it on again so that later tests don't inherit
    // this setting.
    Prices::SHOW_LEVEL_LEADERBOARD_BUTTON = false;
  }
  ~LevelDialogs() override { Prices::SHOW_LEVEL_LEADERBOARD_BUTTON = true; }

  engine::SceneObject* LevelDialog() { return dialogs().levelDialog.get(); }
  void Open(int level, std::function<void()> callback = nullptr) {
    LevelPlayDialogs::OpenLevelDialog(level, std::move(callback));
    // The frames let the opened dialog update before a test reads its texts and children.
    game.Frames(3);
  }
  void Close() {
    LevelDialog()->Find("exit_butt")->GetComponent<engine::Button>()->Click();
    // Closing takes time: the dialog is expected to be inactive only after this second has run, so
    // a reopening must not come sooner.
    game.Seconds(1);
  }
  // The board of level 1 as the cloud records hold it.
  static void Entries(int count) {
    std::vector<LevelUser> entries;
    for (int i = 0; i < count; ++i) {
      LevelUser entry;
      entry.username = "player" + std::to_string(i);
      // 10.125 has an exact binary form, so the first entry lies exactly halfway between 10.12 and
      // 10.13 and pins how the dialog rounds a tie.
      entry.completeTime = 10.125f + float(i);
      entries.push_back(entry);
    }
    // Replaces the whole board of level 1. A count of 0 stores an empty list under the key instead
    // of removing the key.
    LevelAPI::levelLeaderboardLocal[1] = entries;
  }
};

}  // namespace

TEST_F(LevelDialogs, ShowsTheKindTheTitleAndBothRibbonsOfATimedGoldLevel) {
  bool entered = false;
  Open(2, [&] { entered = true; });
  EXPECT_TRUE(LevelDialog()->ActiveSelf());
  EXPECT_TRUE(dialogs().IsDialogActive());
  EXPECT_EQ(TextOf(LevelDialog()->Find("ribbon/title_text")), L("LEVEL_TITLE") + " 2");
  EXPECT_EQ(TextOf(LevelDialog()->Find("level_type")), L("PROVERB"));
  EXPECT_TRUE(LevelDialog()->Find("time_limited")->ActiveSelf());
  EXPECT_TRUE(LevelDialog()->Find("gold_level")->ActiveSelf());
  LevelDialog()->Find("enter_button")->GetComponent<engine::Button>()->Click();
  EXPECT_TRUE(entered);
  // The callback has already run at the click; only the closing needs the extra second.
  game.Seconds(1);
  EXPECT_FALSE(LevelDialog()->ActiveSelf());
  EXPECT_FALSE(dialogs().IsDialogActive());

  Open(1);
  EXPECT_FALSE(LevelDialog()->Find("time_limited")->ActiveSelf());
  EXPECT_FALSE(LevelDialog()->Find("gold_level")->ActiveSelf());
}

TEST_F(LevelDialogs, BestTimesFillOneRowPerEntryAndTheLeaderboardSwitchShowsOnlyItsButton) {
  Entries(2);
  Open(1);
  // This pointer is used again after each closing and reopening below, so the test relies on the
  // dialog keeping the same row container.
  engine::SceneObject* rows = LevelDialog()->Find("top_users");
  ASSERT_TRUE(rows->ActiveSelf());
  // Asserted, not just expected, because the next line reads the second child.
  ASSERT_EQ(rows->ChildCount(), 2);
  EXPECT_EQ(TextOf(rows->Child(1)->Find("user_details/username")), "player1");
  EXPECT_EQ(TextOf(rows->Child(0)->Find("user_details/seconds")), "10.12 " + L("SECONDS_SHORT"));
  EXPECT_EQ(rows->Child(0)->Find("profile_img_container/profile_img")->GetComponent<engine::Image>()->sprite,
            dialogs().userImgDefault);
  Close();

  Entries(1);  // fewer entries: the first rows go
  Open(1);
  // The container is the one filled with two rows before, so a count of 1 shows that opening
  // replaces the rows and does not append to them.
  EXPECT_EQ(rows->ChildCount(), 1);
  EXPECT_EQ(TextOf(rows->Child(0)->Find("user_details/username")), "player0");
  Close();

  Entries(0);  // no entries: nothing shows
  Open(1);
  EXPECT_FALSE(rows->ActiveSelf());
  Close();

  Prices::SHOW_LEVEL_LEADERBOARD_BUTTON = true;
  Open(1);
  EXPECT_FALSE(LevelDialog()->Find("leaderboard_button")->ActiveSelf());  // still no entries
  Close();
  Entries(3);
  Open(1);
  EXPECT_FALSE(rows->ActiveSelf());
  // The row of the last filled opening must be gone as well, not merely hidden with its container.
  EXPECT_EQ(rows->ChildCount(), 0);
  ASSERT_TRUE(LevelDialog()->Find("leaderboard_button")->ActiveSelf());
  LevelDialog()->Find("leaderboard_button")->GetComponent<engine::Button>()->Click();
  game.Frames(2);
  engine::SceneObject* board = dialogs().leaderboardDialog.get();
  ASSERT_TRUE(board->ActiveSelf());
  EXPECT_EQ(TextOf(board->Find("ribbon/title_text")), FormatText(L("LEVEL_TOP_5"), {"1"}));
}

TEST_F(LevelDialogs, TheStartBannerShowsTheLevelAndGoesByItself) {
  Organize(LevelController::instance->levels[0]);
  engine::SceneObject* banner = Dialog("level_start_banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(TextOf(banner->Find("game_type_text")), L("RIDDLE"));
  EXPECT_EQ(TextOf(banner->Find("words_text")), FormatText(L("LEVEL_DIALOG_WORDS"), {"1"}));
  EXPECT_FALSE(dialogs().IsDialogActive());  // the board stays playable under it
  // The banner object no longer exists after this wait, so it is looked up by name again and the
  // old pointer is left alone.
  game.Seconds(6.2);
  EXPECT_EQ(Dialog("level_start_banner"), nullptr);
}

// Where an object is first drawn this frame (-1 when it is not), and its screen rectangle.
struct Drawn {
  // The position in the draw list; a higher number is drawn later and so lies on top.
  int at = -1;
  engine::Rect bounds;
};
// Builds the draw list of the whole runtime and takes the first item that belongs to the object
// itself. Items of its children don't count, so an object that draws nothing of its own gives -1
// and an empty rectangle.
static Drawn DrawnOf(testing_support::GameRuntime& game, const engine::SceneObject* object) {
  std::vector<engine::DrawItem> items;
  engine::BuildDrawList(game.runtime, items);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].object == object) return {static_cast<int>(i), engine::ScreenBounds(items[i].toScreen, items[i].localRect)};
  return {};
}

TEST_F(LevelDialogs, TheStartBannerLiesUnderEveryDialogAndClearOfTheQuestion) {
  Organize(LevelController::instance->levels[0]);
  // Long enough for the banner to be up, and well before the 6.2 seconds after which it is gone.
  game.Seconds(0.5);
  engine::SceneObject* banner = Dialog("level_start_banner");
  ASSERT_NE(banner, nullptr);
  // Dialogs opened before and after it, and the scene's level complete dialog, all draw above it.
  LevelPlayDialogs::LevelCompleteDialog(10, 5, nullptr);
  dialogs().GeneralDialog(L("ALMOST"), L("ALMOST_FIND"), true);
  game.Frames(1);
  Drawn shown = DrawnOf(game, banner);
  // Without this check a banner that is not drawn would have -1, and each comparison below would
  // pass for any dialog that is drawn.
  ASSERT_GE(shown.at, 0);
  EXPECT_GT(DrawnOf(game, dialogs().levelCompleteDialog.get()).at, shown.at);
  EXPECT_GT(DrawnOf(game, Dialog("general_dialog")).at, shown.at);
  engine::Rect question = DrawnOf(game, Item(BoardUI::BoardItems::ScreenContainer)).bounds;
  // An undrawn question would give a rectangle of height 0, which the banner could clear without
  // proving anything.
  ASSERT_GT(question.height, 0);
  EXPECT_GE(shown.bounds.y, question.y + question.height) << "the banner overlaps the picture area";
}

TEST_F(LevelDialogs, LevelCompleteShowsTimeAndCoinsAndTheButtonGoesOn) {
  bool next = false;
  LevelPlayDialogs::LevelCompleteDialog(12.345f, 11, [&] { next = true; });
  engine::SceneObject* dialog = dialogs().levelCompleteDialog.get();
  ASSERT_TRUE(dialog->ActiveSelf());
  // The float nearest to 12.345 is slightly above it, about 12.3450003, so two decimals give 12.35
  // and not 12.34.
  EXPECT_EQ(TextOf(dialog->Find("time_container/time_text")), "12.35 " + L("SECONDS"));
  EXPECT_EQ(TextOf(dialog->Find("coin_container/coin_text")), "11");
  EXPECT_TRUE(dialog->Find("fireworks_vfx")->ActiveSelf());
  dialog->Find("enter_button")->GetComponent<engine::Button>()->Click();
  EXPECT_TRUE(next);
  game.Seconds(1);
  EXPECT_FALSE(dialog->ActiveSelf());
}

TEST_F(LevelDialogs, TappingTheLevelPictureOpensItLargeAndTappingAroundClosesIt) {
  Organize(LevelController::instance->levels[0]);
  engine::SceneObject* screenImage = Item(BoardUI::BoardItems::ScreenContainer)->Find("screen_image");
  board().currLevel->levelImage = "x";
  board().EnlargeImage("x");
  ASSERT_TRUE(dialogs().enlargedImageDialog->ActiveSelf());
  // The tap around the picture lands on the dark backdrop, which carries the button that closes
  // the enlarged image.
  dialogs().blackScreen->GetComponent<engine::Button>()->Click();
  game.Seconds(1);
  EXPECT_FALSE(dialogs().enlargedImageDialog->ActiveSelf());
  EXPECT_NE(screenImage->GetComponent<engine::Button>(), nullptr);
}

TEST_F(LevelDialogs, AWonLevelCreditsBrainPointsUnlessAClueWasUsed) {
  Organize(LevelController::instance->levels[0]);
  // The cases that credit nothing come first: once points are stored, has_value stays true and
  // could no longer show that a call was ignored.
  LetterController::instance->usedClues = true;
  LevelPlayDialogs::QuickBrainDialog(10, 20);
  EXPECT_FALSE(CommonData::settingsPrefs->GetUserBrainData().has_value());
  LetterController::instance->usedClues = false;
  LevelPlayDialogs::QuickBrainDialog(0, 20);  // no level
  EXPECT_FALSE(CommonData::settingsPrefs->GetUserBrainData().has_value());
  LevelPlayDialogs::QuickBrainDialog(10, 20);
  ASSERT_TRUE(CommonData::settingsPrefs->GetUserBrainData().has_value());
  EXPECT_EQ(CommonData::settingsPrefs->GetUserBrainData()->currLevel, 1);
}

TEST(QuickBrainPoints, ALateFinishCostsPointsByHowMuchLaterAndTheKindSplitsThem) {
  // Reference 8 s, finished in 20 s: 20 - 8.08 = 11.92 over, at 1 point a second; difficulty 3 is
  // worth 15, so 15 - 11.92 = 3.08 earns 4.
  auto points = LevelPlayDialogs::LevelBrainPoints(LevelType::Proverb, 3, 20, 8);
  EXPECT_FLOAT_EQ(points.possible, 15);
  EXPECT_FLOAT_EQ(points.earned, 4);
  // Index 0 of each pair is the share of the possible points, index 1 the share of the earned
  // ones. A proverb splits 0.7 to language and 0.3 to problem solving, so language earns 2.8 of
  // 10.5 and problem solving 1.2 of 4.5.
  EXPECT_FLOAT_EQ(points.language[1], 0.7f * 4);
  EXPECT_FLOAT_EQ(points.problemSolving[0], 0.3f * 15);
  EXPECT_FLOAT_EQ(points.memory[1], 0);

  // Worked for the third case: 60 - 50.5 = 9.5 seconds over, at half a point each 4.75, and 15 -
  // 4.75 = 10.25 rounds up to 11. In the second, 191.92 seconds over would cost far more than 15,
  // so the floor of 1 applies.
  struct Case {
    float complete, reference, earned;
  } cases[] = {{8.05f, 8, 15},      // within 1.01 x the reference: the full worth
               {200, 8, 1},         // never below one point
               {60, 50, 11},       // reference 10..100: half a point a second, rounded up
               {20000, 10000, 15}}; // references from 10000 s on cost nothing
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(LevelPlayDialogs::LevelBrainPoints(LevelType::Riddle, 3, c.complete, c.reference).earned, c.earned)
        << c.complete << " against " << c.reference;
  // This kind has no weight in any of the three skills, so its points are credited to none of
  // them.
  EXPECT_EQ(LevelPlayDialogs::BrainWeights(LevelType::WordBuilding), (std::array<float, 3>{0, 0, 0}));
  EXPECT_FLOAT_EQ(LevelPlayDialogs::LevelBrainPoints(LevelType::Riddle, 1, 5, 5).possible, 10);  // at least 1 x 10
}

TEST_F(LevelDialogs, AFoundWordTellsItsMeaningAndTheCardOpensLargeAndCloses) {
  auto level = MakeLevel(LevelType::Proverb, {"AN", "APPLE"}, {"APPLE", "ANXXX"});
  // Meanings pair with words by position: the second one belongs to APPLE, the second word.
  level->wordMeanings = {"One.", "A round fruit."};
  level->levelImage = "card";
  // The blanks also pair with words by position, not by length: the second has four underscores,
  // yet it takes the five letters of APPLE.
  level->cardText = "__ ____ a day";
  Organize(level);
  engine::SceneObject* slot = Item(BoardUI::BoardItems::WordFillContainer)->Find("APPLE");
  EXPECT_EQ(slot->GetComponent<engine::Button>(), nullptr);  // nothing to tell before it is found
  // Traces the first row from left to right. Finding the word is what gives its slot the button
  // clicked next.
  Trace({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  slot->GetComponent<engine::Button>()->Click();
  game.Seconds(0.5);
  ASSERT_NE(Dialog("word_meaning_card"), nullptr);
  EXPECT_TRUE(Shows("A round fruit."));
  Dialog("word_meaning_card")->GetComponent<engine::Button>()->Click();
  game.Seconds(0.5);
  EXPECT_EQ(Dialog("word_meaning_card"), nullptr);
  EXPECT_FALSE(dialogs().IsDialogActive());

  // The card opens large with its found word written in, and its close button closes it.
  board().EnlargeImage("card");
  engine::SceneObject* large = dialogs().enlargedImageDialog.get();
  game.Seconds(0.5);
  ASSERT_TRUE(large->ActiveSelf());
  // AN has not been found, so its blank stays while the one for APPLE is filled.
  EXPECT_EQ(TextOf(large->Find("enlarged_text")), "__ APPLE a day");
  EXPECT_GT(large->RectSize().x, Item(BoardUI::BoardItems::ScreenContainer)->RectSize().x);
  large->Find("close_butt")->GetComponent<engine::Button>()->Click();
  game.Seconds(0.5);
  EXPECT_FALSE(large->ActiveSelf());
  EXPECT_FALSE(dialogs().IsDialogActive());
}
