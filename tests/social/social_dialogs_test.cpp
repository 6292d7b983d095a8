// The options, report, invite and rate dialogs as a player meets them: the rows and their
// switches kept on the device, the checks on a report and its single send, sharing a link, and
// where each star of the rate dialog leads.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "player/cloud_fixture.h"
#include "player/prices.h"
#include "player/settings_db.h"
#include "social/social_dialogs.h"
#include "social/social_hooks.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using engine::SceneObject;

class SocialDialogsTest : public testing_support::CloudFixture {
 protected:
  SocialDialogsTest() {
    SocialDialogs::optionsPages.clear();  // the pages the game wires in are not these tests' own
    MakeUi();
    LocalizationManager::instance->currentLanguageID = 2;
    SignIn("u1");
  }
  // The hooks, the option pages and the debug setting are static or process-wide and outlive the
  // fixture. Many hooks and pages also capture a test's locals by reference, so one left in place
  // would point at variables that are gone when the next test runs.
  ~SocialDialogsTest() override {
    SocialHooks::Reset();
    SocialDialogs::optionsPages.clear();
    platform::Settings::Current().Set("debugMode", "false");
  }

  // Expected texts come from the same lookup by key, so a change of wording in the content does
  // not break the tests.
  static std::string L(const std::string& key) { return TextUtils::GetLocalText(key); }
  SceneObject* Canvas() { return DialogController::instance->dialogCanvas.get(); }
  // The newest copy of a dialog on the canvas that is not on its way out.
  SceneObject* Newest(const std::string& name) {
    // Later children overwrite earlier ones, so the last match wins. A dialog that reopens can
    // leave its old copy on the canvas for a while, which is why copies waiting to be destroyed
    // are skipped. Null means none is open.
    SceneObject* found = nullptr;
    for (SceneObject* child : Canvas()->Children())
      if (child->Name() == name && !child->IsDestroyPending()) found = child;
    return found;
  }
  // Reads the message box the dialogs use to answer the player; an empty text means that no such
  // box is open.
  std::string GeneralText() {
    SceneObject* dialog = Newest("general_dialog");
    return dialog ? TextUtils::GetText(dialog->Find("desc_text")) : "";
  }
  // The assertion leaves this helper alone, not the test that called it, so a missing object is
  // reported and the test goes on to its next line.
  void Tap(SceneObject* object) {
    ASSERT_TRUE(object);
    object->GetComponent<engine::Button>()->Click();
    Settle();
  }
  // Needs an open options dialog, since the result of Newest is used without a null check.
  std::vector<std::string> OptionRows() {
    std::vector<std::string> rows;
    for (SceneObject* row : Newest("options_dialog")->Find("dialog_body/grid")->Children())
      if (!row->IsDestroyPending()) rows.push_back(TextUtils::GetText(row->Find("row_text")));
    return rows;
  }
  // Counts from 0 in the same order as OptionRows: 0 is the account, 1 Facebook, 2 sound, 3
  // vibration, 4 alerts, and 5 the first added page. An index past the end throws from at().
  SceneObject* OptionRow(int index) {
    std::vector<SceneObject*> rows;
    for (SceneObject* row : Newest("options_dialog")->Find("dialog_body/grid")->Children())
      if (!row->IsDestroyPending()) rows.push_back(row);
    return rows.at(index);
  }
};

TEST_F(SocialDialogsTest, TheOptionsRowsShowTheAccountAndTheSwitchesAsTheyAre) {
  CommonData::dbUser->SetCoins(1234.5f);
  SocialDialogs::OptionsDialog();
  Settle();
  // A switch row names what a tap would do, not the present state: a player with sound on reads
  // MUTE.
  EXPECT_EQ(OptionRows(), (std::vector<std::string>{"Dana\n" + FormatText(L("YOU_HAVE_COINS"), {"1234.5"}) + "\n" +
                                                         FormatText(L("VERSION"), {"1.0.0"}),
                                                     L("OPTIONS_FACEBOOK_LOGIN"), L("MUTE"), L("UNVIBRATE"),
                                                     L("DISABLE_ALERTS")}));
  SocialDialogs::OptionsDialog();  // a second asks while one is open: nothing
  Settle();
  int open = 0;
  // The comparison adds 1 for a copy that stays and 0 for the rest.
  for (SceneObject* child : Canvas()->Children()) open += child->Name() == "options_dialog" && !child->IsDestroyPending();
  EXPECT_EQ(open, 1);
}

TEST_F(SocialDialogsTest, EachSwitchReopensTheDialogWithTheOtherTextAndIsKeptOnTheDevice) {
  SocialDialogs::OptionsDialog();
  Settle();
  // A tap replaces the rows, so the row is looked up again before the next tap instead of being
  // held in a variable.
  Tap(OptionRow(2));
  EXPECT_EQ(OptionRows()[2], L("UNMUTE"));
  Tap(OptionRow(3));
  EXPECT_EQ(OptionRows()[3], L("VIBRATE"));
  Tap(OptionRow(4));
  EXPECT_EQ(OptionRows()[4], L("ENABLE_ALERTS"));
  EXPECT_EQ(GeneralText(), L("DISABLE_ALERTS_SUCC"));

  std::shared_ptr<SettingsPrefs> stored = SettingsDB::GetSettings();  // as the next start reads them
  EXPECT_TRUE(stored->IsMuted());
  EXPECT_TRUE(stored->IsCancelVibrate());
  EXPECT_TRUE(stored->DontShowNotifications());
}

TEST_F(SocialDialogsTest, TheAccountRowOffersTheUpdateOnlyWhenThereIsOne) {
  bool offered = false;
  SocialHooks::showUpdateAppOption = [&](bool) { offered = true; };
  SocialDialogs::OptionsDialog();
  Settle();
  Tap(OptionRow(0));
  EXPECT_FALSE(offered);
  // The open dialog has to go first, because asking for the options while they are open does
  // nothing and the row would keep its old text.
  DialogController::instance->CloseAllDialogs();
  Settle();
  CommonData::shouldUpdate = true;
  SocialDialogs::OptionsDialog();
  Settle();
  EXPECT_NE(OptionRows()[0].find("\n\n " + L("UPDATE_SUGGEST")), std::string::npos);
  Tap(OptionRow(0));
  EXPECT_TRUE(offered);
}

TEST_F(SocialDialogsTest, ConnectingFacebookSavesRestartsAndClosesTheOptions) {
  bool restarted = false;
  SocialHooks::isLoggedToFacebook = [] { return false; };
  // Calls back at once with the signed-in user, as a connection that succeeded would.
  SocialHooks::connectOrDisconnectFacebook = [](SocialHooks::UserCallback done) { done(CommonData::dbUser); };
  SocialHooks::restartGame = [&] { restarted = true; };
  SocialDialogs::OptionsDialog();
  Settle();
  Tap(OptionRow(1));
  game.Seconds(3);
  EXPECT_TRUE(restarted);
  EXPECT_EQ(Newest("options_dialog"), nullptr) << "the loading dialog still counted as open when it refreshed";
}

TEST_F(SocialDialogsTest, APageOfRowsOpensFromUnderTheMainRowsAndLeadsBackToThem) {
  bool large = false;
  // Both functions share `large` by reference. The page starts as "small"; a tap turns the flag
  // and calls refresh, which asks for the label again and gets "large".
  SocialDialogs::optionsPages.push_back(
      {"OPTIONS_TITLE", [&] {
         return std::vector<SocialDialogs::OptionsRow>{
             {[&] { return std::string(large ? "large" : "small"); },
              [&](const std::function<void()>& refresh) {
                large = !large;
                refresh();
              }}};
       }});
  SocialDialogs::OptionsDialog();
  Settle();
  // Five main rows plus one for the added page, which lands at index 5.
  ASSERT_EQ(OptionRows().size(), 6u);
  EXPECT_EQ(OptionRows()[5], L("OPTIONS_TITLE"));
  Tap(OptionRow(5));
  EXPECT_EQ(OptionRows(), std::vector<std::string>{"small"});
  Tap(OptionRow(0));
  EXPECT_EQ(OptionRows(), std::vector<std::string>{"large"}) << "a switch on a page shows the page again";
  Tap(Newest("options_dialog")->Find("exit_butt"));
  EXPECT_EQ(OptionRows().size(), 6u) << "the page's exit leads back to the main rows";
}

TEST_F(SocialDialogsTest, TheBackKeyLeavesAPageForTheMainRowsThenClosesTheOptions) {
  // The page has no rows of its own, so the six rows seen after the back key can only be the main
  // ones. Passing its title opens the page directly.
  SocialDialogs::optionsPages.push_back({"OPTIONS_TITLE", [] { return std::vector<SocialDialogs::OptionsRow>{}; }});
  SocialDialogs::OptionsDialog("OPTIONS_TITLE");
  Settle();
  ASSERT_TRUE(DialogController::instance->HandleBackKey());
  Settle();
  EXPECT_EQ(OptionRows().size(), 6u) << "back on a page shows the main rows";
  ASSERT_TRUE(DialogController::instance->HandleBackKey());
  Settle(120);  // past its closing animation
  EXPECT_FALSE(Newest("options_dialog")) << "back on the main rows closes the options";
  EXPECT_FALSE(DialogController::instance->IsDialogActive());
}

class ReportTest : public SocialDialogsTest {
 protected:
  // The controller holds one report dialog that is shown and hidden, so these tests ask whether it
  // is active instead of looking for a new copy on the canvas.
  SceneObject* Report() { return DialogController::instance->reportDialog.get(); }
  void Send(const std::string& text) {
    Report()->Find("report_input")->GetComponent<engine::InputField>()->SetText(text);
    Tap(Report()->Find("report_button"));
  }
};

TEST_F(ReportTest, TextsThatAreEmptyNotEnglishOrTooLongAreRefusedAndTheDialogStays) {
  SocialDialogs::OpenReportDialog();
  Settle();
  struct Case {
    std::string text;
    std::string message;
  };
  // Spaces alone count as a text without English, and the last text is one character over the
  // limit, the shortest length to be refused for its size.
  const Case cases[] = {
      {"", L("ERROR_LANG")},
      {"   ", L("ERROR_LANG")},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", L("ERROR_LANG")},  // Hebrew
      {std::string(SocialDialogs::kMaxReportLength + 1, 'a'),
       FormatText(L("REPORT_TOO_LONG"), {std::to_string(SocialDialogs::kMaxReportLength)})},
  };
  for (const Case& c : cases) {
    Send(c.text);
    EXPECT_EQ(GeneralText(), c.message) << c.text.substr(0, 20);
    EXPECT_TRUE(Report()->ActiveSelf());
    // The message is removed before the next case, so that GeneralText cannot pass on an answer
    // left over from the one before.
    DialogController::instance->DestroyDialog(Newest("general_dialog"), nullptr, false);
    Settle();
  }
  // Looked at after all four cases: a refused text must not reach the backend at all.
  EXPECT_TRUE(backend->Node("Reports/u1").is_null());
}

TEST_F(ReportTest, AReportIsSentOnceEvenWhenSendIsPressedTwice) {
  SocialDialogs::OpenReportDialog();
  Settle();
  Report()->Find("report_input")->GetComponent<engine::InputField>()->SetText("The clue button\nis stuck");
  Tap(Report()->Find("report_button"));
  Tap(Report()->Find("report_button"));  // while it shrinks away
  game.Seconds(1);
  EXPECT_EQ(backend->Node("Reports/u1")["Desc"], "The clue button\nis stuck");
  int writes = 0;
  // The requests are counted because a second write of the same text would leave the stored node
  // looking just the same.
  for (const auto& seen : backend->requests) writes += seen.method == "PUT" && seen.path == "/Reports/u1.json";
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(GeneralText(), L("REPORT_SENT"));
  EXPECT_FALSE(Report()->ActiveSelf());
}

TEST_F(ReportTest, AReportThatCouldNotBeSentIsToldAndWaitsInTheField) {
  // The server answers this write with an error, so the sending fails although the device is
  // online.
  backend->overrides["/Reports/u1.json"] = {platform::HttpResponse{500, R"({"error":"down"})", {}, ""}};
  SocialDialogs::OpenReportDialog();
  Settle();
  Send("Please help");
  game.Seconds(3);
  EXPECT_EQ(GeneralText(), L("REPORT_NOT_SENT"));
  EXPECT_EQ(Newest("loading_dialog"), nullptr);
  // Closing and reopening shows that the unsent text survives in the field, so the player need not
  // type it again.
  DialogController::instance->CloseAllDialogs();
  Settle();
  SocialDialogs::OpenReportDialog();
  Settle();
  EXPECT_EQ(Report()->Find("report_input")->GetComponent<engine::InputField>()->text, "Please help");

  online->connected = false;
  Send("Please help");
  EXPECT_EQ(GeneralText(), L("NO_INTERNET")) << "offline nothing is said to be sent";
}

TEST_F(ReportTest, TheRepliesOfTheOperatorsShowWhenTheDialogOpens) {
  // Put in place before the dialog opens, as opening it is what brings the reply up.
  backend->SetNode("UserMessages/u1/1000000001",
                   testing_support::Json{{"MessageId", 1000000001}, {"Title", "Hi"}, {"Desc", "Fixed in 1.0.1"}, {"Show", true}});
  SocialDialogs::OpenReportDialog();
  Settle();
  EXPECT_EQ(GeneralText(), "Fixed in 1.0.1");
}

TEST_F(SocialDialogsTest, TheInviteDialogSharesAndCopiesTheLinkAndIgnoresNoLink) {
  SceneObject* invite = DialogController::instance->inviteDialog.get();
  SocialDialogs::OpenInviteDialog("");
  EXPECT_FALSE(invite->ActiveSelf());
  // The caller may pass the error text where a link belongs; it is then shown as a message and the
  // invite dialog stays shut.
  SocialDialogs::OpenInviteDialog(L("ERROR_LINK"));
  EXPECT_FALSE(invite->ActiveSelf());
  EXPECT_EQ(GeneralText(), L("ERROR_LINK"));

  SocialDialogs::OpenInviteDialog("https://links.test/Ab12Cd34");
  Settle();
  ASSERT_TRUE(invite->ActiveSelf());
  EXPECT_EQ(TextUtils::GetText(invite->Find("link_text")), "https://links.test/Ab12Cd34");
  EXPECT_EQ(TextUtils::GetText(invite->Find("desc_text")),
            FormatText(L("INVITE_DESC"), {std::to_string(Prices::INVITE_REWARD_COINS)}));
  Tap(invite->Find("share_button"));
  EXPECT_EQ(platform::Share::Get().lastText, "https://links.test/Ab12Cd34");
  Tap(invite->Find("copy_button"));
  EXPECT_EQ(platform::ClipboardService::Get().GetText(), "https://links.test/Ab12Cd34");
  EXPECT_EQ(GeneralText(), L("LINK_COPIED"));
}

class RateTest : public SocialDialogsTest {
 protected:
  SceneObject* Rate() { return Newest("rate_dialog"); }
  // The index counts from 0, so Star(2) gives three stars and Star(3) four. The rate dialog must
  // be able to open, which it does not for a player already marked as rated.
  void Star(int index) {
    SocialDialogs::OpenRateDialog();
    Settle();
    ASSERT_TRUE(Rate());
    Tap(Rate()->Find("star_container")->Child(index));
    Tap(Rate()->Find("send_button"));
  }
};

TEST_F(RateTest, UpToThreeStarsLeadToTheReportAndMoreToTheStorePage) {
  int storeVisits = 0;
  SocialHooks::goToStore = [&] { ++storeVisits; };
  Star(2);
  EXPECT_TRUE(DialogController::instance->reportDialog->ActiveSelf());
  EXPECT_TRUE(CommonData::dbUser->IsRatedStore());
  EXPECT_EQ(storeVisits, 0);
  game.Seconds(3);
  SocialDialogs::OpenRateDialog();
  Settle();
  EXPECT_EQ(Rate(), nullptr) << "a player who rated is not asked again";

  // Without clearing the mark the dialog would not open again, and Star would stop at its
  // assertion.
  CommonData::dbUser->SetIsRatedStore(false);
  DialogController::instance->CloseAllDialogs();
  Settle();
  Star(3);
  EXPECT_EQ(storeVisits, 1);
  EXPECT_NE(Rate(), nullptr) << "the rate dialog stays open";
}

TEST_F(RateTest, TheStarsFillUpToTheOneChosen) {
  SocialDialogs::OpenRateDialog();
  Settle();
  SceneObject* stars = Rate()->Find("star_container");
  EXPECT_FALSE(Rate()->Find("send_button")->ActiveSelf());
  Tap(stars->Child(1));
  // Tapping index 1 fills 0 and 1 and leaves 2 to 4 empty.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(stars->Child(i)->GetComponent<engine::Image>()->sprite,
              i <= 1 ? DialogController::instance->starFill : DialogController::instance->starUnfill) << i;
  EXPECT_TRUE(Rate()->Find("send_button")->ActiveSelf());
}

TEST_F(RateTest, InDebugModeRatingIsNotKept) {
  platform::Settings::Current().Set("debugMode", "true");
  // Five stars lead to the store, so the hook is replaced by one that does nothing.
  SocialHooks::goToStore = [] {};
  Star(4);
  EXPECT_FALSE(CommonData::dbUser->IsRatedStore());
}

}  // namespace
}  // namespace lex
