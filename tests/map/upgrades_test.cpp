// Island upgrades: prices by level and island, raising an item one step per payment up to 3,
// the stars over each item, island completion, and an upgrade record that names what the map no
// longer has.
#include "map_test_support.h"

#include "map/map_dialogs.h"
#include "map/upgrade_item.h"
#include "player/upgrade_item_api.h"
#include "ui/text_format.h"

namespace lex::map_testing {
namespace {

// Starts each test with 500 coins at level 40, which lies on egypt: its items can be tapped, while
// greenland, from level 61 on, is not reached yet. Dialogs opened by showing the map are closed,
// so that a dialog found later comes from the test itself.
class Upgrades : public MapTest {
 protected:
  void SetUp() override {
    Catalogue(80);
    Player(40, 500);
    ShowMap();
    CloseDialogs();
  }
  UpgradeItemsController& upgrades() { return *UpgradeItemsController::instance; }
  // The index is not checked, so it must be below the number of items the island has.
  engine::SceneObject* Item(const std::string& island, int index) { return map().GetIslandItems(island)[index]; }
  // Counts the gold balls among an item's children. Children waiting to be destroyed are skipped,
  // because a replaced star stays in the list until its removal is carried out and would be
  // counted too. A child with "ball" in its name must have a SpriteRenderer, as it is read without
  // a null check.
  int GoldStars(engine::SceneObject* item) {
    int gold = 0;
    for (engine::SceneObject* star : item->Children())
      if (!star->IsDestroyPending() && star->Name().find("ball") != std::string::npos &&
          engine::SpriteName(star->GetComponent<engine::SpriteRenderer>()->sprite) == "golden_land_fill")
        ++gold;
    return gold;
  }
  // The item name "x" is a filler: the price is looked up from the island and the level alone.
  static DBUpgradeListItem Entry(const std::string& island, int level) { return DBUpgradeListItem(island, "x", level, ""); }
};

TEST_F(Upgrades, PricesGrowWithTheLevelAndTheIslandAndRoundHalvesToEven) {
  struct Case {
    const char* island;
    int level;
    float price;
  };
  // The level is the one the item stands at before paying, so egypt asks 13, 16 and 18 for the
  // steps to 1, 2 and 3. An island without items on the map, such as atlantis, still gets a price.
  for (Case c : {Case{"egypt", 0, 13}, Case{"egypt", 1, 16}, Case{"egypt", 2, 18}, Case{"china", 2, 43},
                 Case{"united_kingdom", 0, 10}, Case{"atlantis", 1, 12}, Case{"russia", 0, 29}})
    EXPECT_FLOAT_EQ(UpgradeItemsController::GetUpgradePrice(Entry(c.island, c.level)), c.price) << c.island << " " << c.level;
}

TEST_F(Upgrades, AnItemRisesOneStepPerUpgradeStopsAtThreeAndItsStarsTurnGold) {
  engine::SceneObject* item = Item("egypt", 0);
  auto* upgrade = item->GetComponent<UpgradeItem>();
  // The two readings differ for an item without a record: GetItemLevel gives -1, while the list
  // entry made for it starts at 0 and can be passed on to UpgradeItem.
  EXPECT_EQ(upgrade->GetItemLevel(), -1);
  EXPECT_EQ(upgrade->GetDBUpgradeListItem().ItemLevel(), 0);  // no entry reads as level 0
  EXPECT_EQ(upgrade->GetDBUpgradeListItem().ItemDesc(), "ITEM_EGYPT_PYRAMIDS");
  EXPECT_EQ(GoldStars(item), 0);
  // The fourth pass asks for a step beyond the top and must stay at 3. The entry is fetched anew
  // in each pass because it carries the current level.
  for (int expected : {1, 2, 3, 3}) {
    upgrades().UpgradeItem(upgrade->GetDBUpgradeListItem());
    EXPECT_EQ(upgrade->GetItemLevel(), expected);
  }
  game.Frames(1);
  EXPECT_EQ(GoldStars(item), 3);
  // Four upgrades of one item leave a single record: it is updated in place, not appended to.
  EXPECT_EQ(CommonData::dbUpgradeItem->items.size(), 1u);
  // Saved on the device as it changed.
  std::optional<DBUpgradeItem> saved = UpgradeItemAPI::GetLocaly();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->items.at(0).ItemLevel(), 3);
  // The sound plays for each of the four calls, the capped last one included.
  EXPECT_EQ(std::count(sound->played.begin(), sound->played.end(), "LevelComplete"), 4);
}

TEST_F(Upgrades, AnIslandIsCompleteWhenEveryItemStandsAtThree) {
  EXPECT_FALSE(upgrades().IsCompletedIsland("egypt"));
  UpgradeIsland("egypt", 3);
  EXPECT_TRUE(upgrades().IsCompletedIsland("egypt"));
  // UpdateItem sets the level it is given and may lower it. One item at 2 is enough to make the
  // island incomplete.
  upgrades().UpdateItem("egypt", Item("egypt", 1)->Name(), 2, "");
  EXPECT_FALSE(upgrades().IsCompletedIsland("egypt"));
  EXPECT_TRUE(upgrades().IsCompletedIsland("atlantis"));  // no items: nothing to do
}

TEST_F(Upgrades, RecordsOfItemsTheMapNoLongerHasAreKeptAndLevelsOutOfRangeReadClamped) {
  CommonData::SetDBUpgradeItem(std::make_shared<DBUpgradeItem>(std::vector<DBUpgradeListItem>{
      DBUpgradeListItem("atlantis", "temple", 2, "GONE"), DBUpgradeListItem("egypt", "pyramids", 7, ""),
      DBUpgradeListItem("egypt", "sphinx", -4, "")}));
  // The controller has to be handed the new record as well; level 7 then reads as 3 and -4 as 0.
  upgrades().SetUpgradeItems(*CommonData::dbUpgradeItem);
  EXPECT_EQ(upgrades().GetItemLevel("egypt", "pyramids"), 3);
  EXPECT_EQ(upgrades().GetItemLevel("egypt", "sphinx"), 0);
  EXPECT_EQ(Item("egypt", 0)->GetComponent<UpgradeItem>()->GetDBUpgradeListItem().ItemLevel(), 3);
  // Item 2 has no record among the three, so its upgrade appends a fourth and leaves the order of
  // the others alone.
  upgrades().UpgradeItem(Item("egypt", 2)->GetComponent<UpgradeItem>()->GetDBUpgradeListItem());
  ASSERT_EQ(CommonData::dbUpgradeItem->items.size(), 4u);
  EXPECT_EQ(CommonData::dbUpgradeItem->items[0].LandName(), "atlantis");  // kept as it was
}

TEST_F(Upgrades, TappingAnItemOpensItsDialogAndPayingRaisesItAndShowsTheNextStep) {
  engine::SceneObject* item = Item("egypt", 0);
  // The tap goes through the camera at the item's place in the world, so the item must be in view
  // first.
  Camera()->SetPosition({0, item->Position().y, -10});
  game.Frames(2);
  TapWorld(item);
  engine::SceneObject* dialog = Dialog("upgrade_item_dialog");
  ASSERT_NE(dialog, nullptr);
  const std::string panel = "container/upgrade_container/left_panel/action_container/";
  EXPECT_EQ(TextOf(dialog->Find(panel + "butt_container/upgrade_butt/text")), "13");
  EXPECT_EQ(TextOf(dialog->Find("container/info_container/info_text")), FormatText(L("UPGRADE_ITEM_LOCK"), {"3"}));
  EXPECT_NE(Dialog("general_dialog"), nullptr);  // the first upgrade dialog explains upgrades
  Tap("upgrade_item_dialog", panel + "butt_container/upgrade_butt");
  EXPECT_FLOAT_EQ(CommonData::dbUser->Coins(), 500 - 13);
  // Paying replaces the dialog with a new one, so the old pointer serves just for the comparison.
  // The new dialog asks 16, the price at level 1.
  engine::SceneObject* next = Dialog("upgrade_item_dialog");
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, dialog);
  EXPECT_EQ(TextOf(next->Find(panel + "butt_container/upgrade_butt/text")), "16");
  EXPECT_EQ(TextOf(next->Find("container/level_text")), L("LEVEL_IS") + " 1");
  // A payment that fails changes nothing.
  CommonData::dbUser->SetCoins(5);
  Tap("upgrade_item_dialog", panel + "butt_container/upgrade_butt");
  EXPECT_EQ(upgrades().GetItemLevel("egypt", item->Name()), 1);
  EXPECT_FLOAT_EQ(CommonData::dbUser->Coins(), 5);
}

TEST_F(Upgrades, AFullyUpgradedItemShowsAllBallsItsStoryAndNoUpgradeButton) {
  UpgradeIsland("egypt", 3);
  // The result is dereferenced at once, which works because UpgradeIsland has just given the item
  // a record.
  DBUpgradeListItem item = *upgrades().GetItem("egypt", Item("egypt", 0)->Name());
  MapDialogs::UpgradeItemDialog(Item("egypt", 0)->GetComponent<engine::SpriteRenderer>()->sprite, item, {0, 0, 0});
  // The icon's scale is compared with 1 below, so the dialog gets a second to finish opening.
  game.Seconds(1);
  engine::SceneObject* dialog = Dialog("upgrade_item_dialog");
  ASSERT_NE(dialog, nullptr);
  const std::string panel = "container/upgrade_container/left_panel/";
  // Three balls are joined by two lines, which is why ball_0 has no line_fill.
  for (const char* ball : {"ball_0/ball_fill", "ball_1/ball_fill", "ball_2/ball_fill", "ball_1/line_fill", "ball_2/line_fill"})
    EXPECT_TRUE(dialog->Find(panel + "ball_container/" + ball)->ActiveSelf()) << ball;
  EXPECT_FALSE(dialog->Find(panel + "action_container/butt_container/upgrade_butt")->ActiveSelf());
  EXPECT_EQ(TextOf(dialog->Find("container/info_container/info_text")), L("ITEM_EGYPT_PYRAMIDS"));
  EXPECT_FLOAT_EQ(dialog->Find("container/upgrade_container/right_panel/image_icon")->LocalScale().x, 1.0f);
}

TEST_F(Upgrades, ItemsOfIslandsNotYetReachedTakeNoTaps) {
  // These are the steps of the tap test above, so the island not being reached is what keeps the
  // dialog shut.
  engine::SceneObject* item = Item("greenland", 0);
  Camera()->SetPosition({0, item->Position().y, -10});
  game.Frames(2);
  TapWorld(item);
  EXPECT_EQ(Dialog("upgrade_item_dialog"), nullptr);
}

}  // namespace
}  // namespace lex::map_testing
