// The dialog framework through the scene tree: black screens, stacking, the general, host,
// success, loading and reward dialogs, closing, and the canvas walk.
#include "engine/input.h"
#include "engine/task.h"
#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_components.h"
#include "engine/ui/text.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/text_utils.h"
#include "ui_fixture.h"

using namespace lex;
using engine::SceneObject;

namespace {

// Drives the dialog controller directly, lets the game run for some frames or seconds, and then
// reads the objects under the dialog canvas. The fixture builds the UI in its constructor, and its
// helpers find canvas children by name, so a typical test opens a dialog, takes the last child of
// that name, clicks a button and checks texts, visibility, sounds and the active state. Two
// moments are kept apart throughout: the controller stops counting a dialog as active when closing
// begins, while the object itself stays on the canvas until its animation has ended.
class DialogTest : public ui_testing::UiTest {
 protected:
  DialogTest() { MakeUi(); }
  DialogController& dialogs() { return *DialogController::instance; }
  SceneObject* canvas() { return dialogs().dialogCanvas.get(); }
  std::vector<std::string> ChildNames() {
    std::vector<std::string> names;
    for (SceneObject* child : canvas()->Children()) names.push_back(child->Name());
    return names;
  }
  int CountNamed(const std::string& name) {
    auto names = ChildNames();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  // Walks all the children without stopping at a match, so among dialogs of the same name it gives
  // the one latest in sibling order, and null when there is none. Tests call it right after
  // opening a dialog, before another of that name can follow.
  SceneObject* Last(const std::string& name) {
    SceneObject* found = nullptr;
    for (SceneObject* child : canvas()->Children())
      if (child->Name() == name) found = child;
    return found;
  }
  static std::string TextOf(SceneObject* object) { return TextUtils::GetText(object); }
  // Null counts as not shown, so a negative check passes for a path that finds nothing as well as
  // for a hidden object.
  static bool Shown(SceneObject* object) { return object && object->ActiveInHierarchy(); }
};

TEST_F(DialogTest, StackedGeneralDialogsKeepBothBlackScreensBehindAndStayActiveUntilBothClose) {
  auto closeFirst = dialogs().GeneralDialog("one", "first", false);
  // Fetched before the second dialog opens, because both have the same name and Last would then
  // give the second.
  SceneObject* first = Last("general_dialog");
  auto closeSecond = dialogs().GeneralDialog("two", "second", false);
  SceneObject* second = Last("general_dialog");
  game.Frames(2);

  auto names = ChildNames();
  // Two black screens and two dialogs make four. The canvas also holds the scene's own dialogs, so
  // this is a lower bound, and it must stop the test before names is indexed.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "black_screen");
  EXPECT_EQ(names[1], "black_screen");
  EXPECT_LT(first->SiblingIndex(), second->SiblingIndex());
  EXPECT_TRUE(Shown(first) && Shown(second));
  EXPECT_EQ(dialogs().CurrDialogName(), "general_dialog");

  closeSecond();
  EXPECT_TRUE(dialogs().IsDialogActive());
  closeFirst();
  EXPECT_FALSE(dialogs().IsDialogActive());  // at once, before the fades
  // Just past the 2 s that the close animation takes.
  game.Seconds(2.1);
  EXPECT_EQ(CountNamed("general_dialog"), 0);
  EXPECT_EQ(CountNamed("black_screen"), 0);
}

TEST_F(DialogTest, BlackScreenFadesToSixTenthsAndCatchesTouchesOnlyWhenAsked) {
  SceneObject* plain = dialogs().CreateBlackScreen(false);
  SceneObject* catching = dialogs().CreateBlackScreen(true);
  game.Seconds(0.4);
  EXPECT_FLOAT_EQ(plain->GetComponent<engine::Image>()->color.a, 0.6f);
  EXPECT_FALSE(plain->GetComponent<engine::Image>()->raycastTarget);
  EXPECT_TRUE(catching->GetComponent<engine::Image>()->raycastTarget);
  // The catching screen was made second and yet stands first: a new black screen goes to the front
  // of the sibling list, behind everything already on the canvas.
  EXPECT_EQ(catching->SiblingIndex(), 0);
  EXPECT_EQ(dialogs().blackList.size(), 2u);
}

TEST_F(DialogTest, GeneralDialogTitleRibbonAndMarginsFollowTheTitle) {
  struct Case {
    // Optional because a missing title and an empty one give different dialogs.
    std::optional<std::string> title;
    bool showZorel;
    bool ribbonShown;
    std::string ribbonText;
    int top;  // -1: as the template has it
    int right;
  };
  // The expected top margin is read from an untouched copy of the template, so a change of the
  // template's layout does not break the test.
  SceneObject* probe = Make("dialogs/general_dialog");
  int templateTop = probe->GetComponent<engine::VerticalLayoutGroup>()->padding.top;
  engine::Destroy(probe);
  // An empty title hides the ribbon, while a missing one leaves it shown with no text; both get a
  // top margin of 80. The right margin depends on Zorel alone: 255 with the picture, 60 without.
  const std::vector<Case> cases = {
      {std::string("Title"), false, true, "Title", templateTop, 60},
      {std::string(""), false, false, "", 80, 60},
      {std::nullopt, false, true, "", 80, 60},
      {std::string("Title"), true, true, "Title", templateTop, 255},
  };
  for (const Case& c : cases) {
    dialogs().GeneralDialog(c.title, "text", false, nullptr, nullptr, std::nullopt, std::nullopt, c.showZorel);
    SceneObject* dialog = Last("general_dialog");
    auto* layout = dialog->GetComponent<engine::VerticalLayoutGroup>();
    EXPECT_EQ(Shown(dialog->Find("ribbon")), c.ribbonShown) << c.title.value_or("<none>");
    EXPECT_EQ(TextOf(dialog->Find("ribbon/title_text")), c.ribbonText);
    EXPECT_EQ(layout->padding.top, c.top) << c.title.value_or("<none>");
    EXPECT_EQ(layout->padding.right, c.right);
    EXPECT_EQ(Shown(dialog->Find("zorel_img")), c.showZorel);
    EXPECT_EQ(TextOf(dialog->Find("desc_text")), "text");
    // Each case starts afresh: everything is closed, and one frame lets the destroyed copies leave
    // the canvas.
    dialogs().CloseAllDialogs();
    game.Frames(1);
  }
}

TEST_F(DialogTest, GeneralDialogButtons) {
  int green = 0, red = 0;
  // Without a red action only the green button shows, labelled with the localized CONTINUE.
  dialogs().GeneralDialog("t", "d", false, [&] { ++green; });
  SceneObject* dialog = Last("general_dialog");
  game.Frames(1);
  EXPECT_TRUE(Shown(dialog->Find("buttons/green_button")));
  EXPECT_FALSE(Shown(dialog->Find("buttons/red_button")));
  EXPECT_EQ(TextOf(dialog->Find("buttons/green_button/text")), TextUtils::GetLocalText("CONTINUE"));
  Click(dialog->Find("buttons/green_button"));
  EXPECT_EQ(green, 1);
  EXPECT_FALSE(dialogs().IsDialogActive());

  // Both actions with custom labels; red runs its own action and closes.
  dialogs().GeneralDialog("t", "d", false, [&] { ++green; }, [&] { ++red; }, "Yes", "No");
  // The first dialog may still be on the canvas in its close animation, under the same name; Last
  // picks the new one.
  dialog = Last("general_dialog");
  game.Frames(1);
  EXPECT_EQ(TextOf(dialog->Find("buttons/green_button/text")), "Yes");
  EXPECT_EQ(TextOf(dialog->Find("buttons/red_button/text")), "No");
  Click(dialog->Find("buttons/red_button"));
  EXPECT_EQ(red, 1);
  // Still 1 from the first dialog, so the red button did not run the green action as well.
  EXPECT_EQ(green, 1);
  EXPECT_FALSE(dialogs().IsDialogActive());
}

TEST_F(DialogTest, GeneralDialogWithoutButtonsClosesOnlyThroughItsAction) {
  // The tenth argument, true here, hides both buttons even though both actions are given, which
  // leaves the returned function as the way to close.
  auto close = dialogs().GeneralDialog("t", "d", false, [] {}, [] {}, std::nullopt, std::nullopt, false, true, true);
  SceneObject* dialog = Last("general_dialog");
  game.Frames(1);
  EXPECT_FALSE(Shown(dialog->Find("buttons/green_button")));
  EXPECT_FALSE(Shown(dialog->Find("buttons/red_button")));
  EXPECT_TRUE(dialogs().IsDialogActive());
  close();
  EXPECT_FALSE(dialogs().IsDialogActive());
}

TEST_F(DialogTest, ConfirmWithoutAutomaticCloseRunsTheActionAndLeavesTheDialogOpen) {
  int taps = 0;
  // The eleventh argument, false here, switches off the automatic close, so the same button can be
  // clicked twice and counts both times.
  dialogs().GeneralDialog("t", "d", false, [&] { ++taps; }, nullptr, std::nullopt, std::nullopt, false, true, false,
                          false);
  SceneObject* dialog = Last("general_dialog");
  game.Frames(1);
  Click(dialog->Find("buttons/green_button"));
  Click(dialog->Find("buttons/green_button"));
  // Longer than the 2 s close animation: had a click started a close, the dialog would be gone by
  // now.
  game.Seconds(2.5);
  EXPECT_EQ(taps, 2);
  EXPECT_TRUE(dialogs().IsDialogActive());
  EXPECT_EQ(CountNamed("general_dialog"), 1);
}

TEST_F(DialogTest, OpenAndCloseSoundsAndTheCloseAnimationTakeTwoSeconds) {
  auto close = dialogs().GeneralDialog("t", "d", false);
  SceneObject* dialog = Last("general_dialog");
  // The whole list is compared, so this also fixes the order and rules out any further sound on
  // opening.
  EXPECT_EQ(sound->played, (std::vector<std::string>{"Button", "Dialog/dialog_appear"}));
  game.Seconds(0.6);
  EXPECT_NEAR(dialog->LocalScale().x, 1.0f, 1e-4);  // the open clip played
  close();
  EXPECT_EQ(Played("Dialog/dialog_disappear"), 1);
  // 1.9 s and then 0.2 s more bracket the 2 s animation: the dialog is still there just before its
  // end and gone just after.
  game.Seconds(1.9);
  EXPECT_EQ(CountNamed("general_dialog"), 1);
  game.Seconds(0.2);
  EXPECT_EQ(CountNamed("general_dialog"), 0);
}

TEST_F(DialogTest, ZorelDialogSpeaksTheGivenTextWithoutLookingUpTheKey) {
  // The key has no text of its own to offer, so the words can only come from the last argument.
  // The true selects the happy picture and the laugh.
  dialogs().OpenZorelDialog("NO_SUCH_KEY", true, nullptr, nullptr, std::string("Hoo-hoo!"));
  SceneObject* dialog = Last("general_dialog");
  EXPECT_EQ(TextOf(dialog->Find("desc_text")), "Hoo-hoo!");
  EXPECT_FALSE(Shown(dialog->Find("ribbon")));
  EXPECT_TRUE(Shown(dialog->Find("zorel_img")));
  EXPECT_EQ(engine::SpriteName(dialog->Find("zorel_img")->GetComponent<engine::Image>()->sprite), "zorel_happy");
  EXPECT_EQ(dialog->GetComponent<engine::VerticalLayoutGroup>()->padding.right, 255);
  EXPECT_EQ(Played("ZorelLaugh"), 1);

  // Without a given text the key is looked up. The false after the key selects the angry picture,
  // and the last false keeps its sound from playing.
  dialogs().OpenZorelDialog("CONTINUE", false, nullptr, nullptr, std::nullopt, false);
  dialog = Last("general_dialog");
  EXPECT_EQ(TextOf(dialog->Find("desc_text")), TextUtils::GetLocalText("CONTINUE"));
  EXPECT_EQ(engine::SpriteName(dialog->Find("zorel_img")->GetComponent<engine::Image>()->sprite), "zorel_angry");
  EXPECT_EQ(Played("ZorelAngry"), 0);
}

TEST_F(DialogTest, SuccessDialogFillsItsPathsAndClosesAfterItsCallback) {
  bool called = false;
  dialogs().SuccessDialog("Done", "All good", [&] { called = true; });
  SceneObject* dialog = Last("success_dialog");
  game.Frames(1);
  EXPECT_EQ(TextOf(dialog->Find("bond/title_text")), "Done");
  EXPECT_EQ(TextOf(dialog->Find("desc_container/desc_text")), "All good");
  // Child 0 is the dialog's black screen, since black screens go to the front of the list; for a
  // success dialog it lets touches through.
  EXPECT_FALSE(canvas()->Child(0)->GetComponent<engine::Image>()->raycastTarget);
  Click(dialog->Find("green_button"));
  EXPECT_TRUE(called);
  EXPECT_FALSE(dialogs().IsDialogActive());
}

TEST_F(DialogTest, LoadingDialogClosesItselfWithoutSoundWhenItsTaskFaults) {
  // The source lets the test decide when the task ends; until then the loading dialog stays open.
  engine::TaskSource<int> source;
  auto [dialog, black] = dialogs().LoadingDialog(source.GetTask());
  game.Frames(3);
  EXPECT_TRUE(dialog && black);
  EXPECT_TRUE(sound->played.empty());  // no open sound either
  source.SetError("offline");
  // Gives the dialog time to notice the error. It then stops being active, but both objects live
  // on until the close animation is over.
  game.Frames(2);
  EXPECT_FALSE(dialogs().IsDialogActive());
  EXPECT_TRUE(sound->played.empty());
  game.Seconds(2.1);
  // The returned references turn false once their objects are destroyed, so they can be tested
  // here where plain pointers would dangle.
  EXPECT_FALSE(dialog);
  EXPECT_FALSE(black);
}

TEST_F(DialogTest, LoadingDialogWithoutTaskWaitsForItsCaller) {
  auto pair = dialogs().LoadingDialog();
  // Longer than a whole close animation, to show that nothing closes the dialog by itself when it
  // has no task to follow.
  game.Seconds(3);
  EXPECT_TRUE(pair.first);
  EXPECT_TRUE(dialogs().IsDialogActive());
  dialogs().DestroyDialog(pair.first, pair.second, false, true);
  EXPECT_FALSE(dialogs().IsDialogActive());
}

TEST_F(DialogTest, PromotionCardShowsOncePerPicture) {
  int bought = 0, exited = 0;
  auto open = [&] {
    return dialogs().PromotionDialog("Gift", dialogs().coinsEffects, std::string("Enjoy"), 50, std::string("#FFDE4F"),
                                     std::nullopt, std::string("small print"), std::string("Take"), [&] { ++bought; },
                                     [&] { ++exited; });
  };
  SceneObject* card = open();
  ASSERT_NE(card, nullptr);
  // A card with the same picture is already up, so the second call opens nothing and returns null;
  // the counts below confirm that it added neither a card, nor a sound, nor a black screen.
  EXPECT_EQ(open(), nullptr);
  EXPECT_EQ(CountNamed("coins_w_effect"), 1);
  EXPECT_EQ(Played("LevelUp"), 1);
  // The card has LevelUp in place of the usual opening sound.
  EXPECT_EQ(Played("Dialog/dialog_appear"), 0);
  EXPECT_EQ(dialogs().blackList.size(), 1u);

  game.Frames(1);
  // The plain number 50 is shown with a plus sign.
  EXPECT_EQ(TextOf(card->Find("promo_img/value_text")), "+50");
  EXPECT_TRUE(Shown(card->Find("promo_img/value_text")));
  EXPECT_EQ(TextOf(card->Find("title_text")), "Gift");
  EXPECT_EQ(TextOf(card->Find("promo_bottom_text")), "small print");
  EXPECT_EQ(TextOf(card->Find("button_container/buy_button/text")), "Take");
  EXPECT_FALSE(Shown(card->Find("button_container/promo_underline_text")));
  Click(card->Find("button_container/buy_button"));
  EXPECT_EQ(bought, 1);
  // Buying closes the card without running the exit action too.
  EXPECT_EQ(exited, 0);
  EXPECT_FALSE(dialogs().IsDialogActive());
}

TEST_F(DialogTest, DestroyDialogWithOnlyABlackScreenFadesItAway) {
  SceneObject* black = dialogs().CreateBlackScreen();
  game.Seconds(0.5);
  // With no dialog given, the black screen is still faded out and the closing sound still played.
  dialogs().DestroyDialog(nullptr, black);
  EXPECT_FALSE(dialogs().IsDialogActive());
  EXPECT_EQ(Played("Dialog/dialog_disappear"), 1);
  // 0.15 s falls in the middle of the fade, so alpha must lie between nothing and the full 0.6;
  // after 0.45 s in all the screen is gone.
  game.Seconds(0.15);
  float alpha = black->GetComponent<engine::Image>()->color.a;
  EXPECT_GT(alpha, 0.0f);
  EXPECT_LT(alpha, 0.6f);
  game.Seconds(0.3);
  EXPECT_EQ(CountNamed("black_screen"), 0);
  dialogs().DestroyDialog(nullptr, nullptr);  // both missing: harmless
}

TEST_F(DialogTest, CloseAllDialogsDestroysDialogsAndBlackScreensButNotSceneDialogs) {
  dialogs().GeneralDialog("a", "b", false);
  dialogs().SuccessDialog("c", "d");
  dialogs().LoadingDialog();
  // Put on the canvas without the controller's opening methods, so close-all has to leave it
  // alone.
  SceneObject* other = game.runtime.CreateObject("floating_thing", canvas(), true);
  dialogs().CloseAllDialogs();
  EXPECT_FALSE(dialogs().IsDialogActive());
  game.Frames(1);
  // The eight scene dialogs stay as well: they belong to the scene and are not copies that can be
  // thrown away.
  EXPECT_EQ(ChildNames(), (std::vector<std::string>{"letterAppearDialog", "levelDialog", "levelCompleteDialog",
                                                    "enlargedImageDialog", "storeDialog", "leaderboardDialog",
                                                    "reportDialog", "inviteDialog", "floating_thing"}));
  EXPECT_TRUE(other);
}

// A reward card takes its picture's name, and a closing dialog lingers for its animation:
// neither may survive a close-all into the next screen.
TEST_F(DialogTest, CloseAllDialogsClosesRenamedAndClosingCopiesAtOnce) {
  SceneObject* card = dialogs().PromotionDialog("Free coins", dialogs().videoEffects);
  ASSERT_NE(card, nullptr);
  // Makes sure that the card really has no "dialog" in its name; otherwise the test would not
  // cover a copy that a search by name misses.
  ASSERT_EQ(card->Name().find("dialog"), std::string::npos);
  auto closeGeneral = dialogs().GeneralDialog("a", "b", false);
  game.Frames(1);
  closeGeneral();  // now in its 2 s close animation
  // A Ref turns false when its object is destroyed, which makes the check after close-all
  // possible; the raw pointer could not be tested.
  engine::Ref<SceneObject> cardRef = card;
  dialogs().CloseAllDialogs();
  game.Frames(1);
  EXPECT_FALSE(cardRef);
  EXPECT_EQ(CountNamed("general_dialog"), 0);
  EXPECT_EQ(CountNamed("black_screen"), 0);
  // With nothing left open, the back key has nothing to handle.
  EXPECT_FALSE(dialogs().HandleBackKey());
}

TEST_F(DialogTest, DialogWithoutAnimatorIsDestroyedAtOnceWithALogLine) {
  SceneObject* plain = game.runtime.CreateObject("plain_dialog", canvas(), true);
  dialogs().StartCoroutine(dialogs().DialogAnimIE(plain, true, true));
  // Checked before any frame has run: the coroutine gets as far as the log line as soon as it is
  // started.
  EXPECT_TRUE(Logged("Animator compnent is null, destroying"));
  game.Frames(1);
  EXPECT_FALSE(dialogs().IsDialogExists("plain_dialog"));
}

TEST_F(DialogTest, QueriesOverTheCanvas) {
  // Empty although the scene's own dialogs are on the canvas; they do not count as current.
  EXPECT_EQ(dialogs().CurrDialogName(), "");
  EXPECT_FALSE(dialogs().IsDialogExists("general"));
  dialogs().GeneralDialog("a", "b", false);
  // Part of a name is enough: "general" finds "general_dialog".
  EXPECT_TRUE(dialogs().IsDialogExists("general"));
  EXPECT_FALSE(dialogs().IsDialogExists("General"));  // case matters
}

TEST_F(DialogTest, MissingTemplateSlotIsAConfigurationErrorNotACrash) {
  // The caller gets null and a line in the log, so it must check the result before using it.
  EXPECT_EQ(dialogs().CopyDialog(DialogController::Dialogs::StoreDialog), nullptr);  // the store is a scene dialog
  EXPECT_TRUE(Logged("no dialog template at index 5"));
}

TEST_F(DialogTest, LetterPopupRisesFromThePointerWithTheErrorGradient) {
  game.runtime.Input().PointerDown({540, 960});
  game.Frames(1);
  dialogs().PopupLetterDialog("X", "word", true, 0.5f);
  SceneObject* popup = dialogs().letterAppearDialog.get();
  auto* title = popup->Find("title")->GetComponent<engine::Text>();
  EXPECT_TRUE(title->gradient);
  EXPECT_EQ(engine::ToHtmlColor(title->gradientTop), "#FFA046");
  EXPECT_EQ(engine::ToHtmlColor(title->gradientBottom), "#CA2800");
  // The popup starts 2.15 above the pointer, which stands at the screen centre.
  EXPECT_NEAR(popup->Position().y, 2.15f, 1e-3);  // the screen centre is the camera's, at y 0
  game.Seconds(0.6);
  // By now it has risen 1.35 further, to 3.5, and has grown to its full size.
  EXPECT_NEAR(popup->Position().y, 2.15f + 1.35f, 1e-3);
  EXPECT_NEAR(popup->LocalScale().x, 1.0f, 1e-4);
  EXPECT_EQ(TextOf(popup->Find("text")), "word");

  // Resetting empties both texts; the popup object itself is still there to be read.
  dialogs().ResetPopupLetter();
  EXPECT_EQ(TextOf(popup->Find("title")), "");
  EXPECT_EQ(TextOf(popup->Find("text")), "");
}

}  // namespace
