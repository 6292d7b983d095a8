// Facebook and Apple sign-in against the real server and a stand-in provider: the device-login
// code, new records for an identity, linking a running player (the record further on the map
// survives, the other cloud node goes), disconnecting Facebook, Apple without a name, and the
// identities the server refuses.
#include <gtest/gtest.h>

#include "accounts/auth_controller.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "platform/apple_sign_in_browser.h"
#include "platform/facebook_device_login.h"
#include "platform/system_services.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "support/live_game.h"
#include "support/stand_in_provider.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using testing_support::LiveJson;
using testing_support::StandInProvider;
using Flaw = StandInProvider::Flaw;

// Holds the provider in a base class so that it exists before LiveGameTest, whose constructor is
// given provider.Providers(). As an ordinary member of the fixture it would be built only after
// that call.
struct StandInHolder {
  StandInProvider provider;
};

class LinkingTest : public StandInHolder, public testing_support::LiveGameTest {
 protected:
  LinkingTest() : LiveGameTest(provider.Providers()) {
    // These settings must be in place before BeforeScene runs, since DeviceLoginFacebook takes its
    // options from them there.
    platform::Settings& settings = platform::Settings::Current();
    settings.Set("facebookAppId", StandInProvider::kAppId);
    settings.Set("facebookClientToken", StandInProvider::kClientToken);
    settings.Set("facebookGraphUrl", provider.Url());
    // Approving a device login with "fb-token" signs in as this account; its id "fb-100" is also
    // the FbId of the record that FacebookRecordAt writes.
    provider.AddFacebookAccount("fb-token", {"fb-100", "Dana Facebook", "dana@example.org", "https://pics.example/dana.png"});
  }
  // Ends the run while the fixture is still whole. Once the base destructor runs, a virtual call
  // no longer reaches overrides of this class such as AfterRun.
  ~LinkingTest() override { EndRun(); }

  void BeforeScene(engine::Runtime& runtime) override {
    // The sign-in implementations are installed globally but built on this run's runtime, which is
    // why AfterRun has to take them out again.
    platform::Facebook::Install(std::make_unique<platform::DeviceLoginFacebook>(
        runtime, platform::DeviceLoginFacebook::Options::From(platform::Settings::Current())));
    platform::BrowserAppleSignIn::Options apple;
    apple.serverUrl = server->BaseUrl();
    apple.enabled = true;
    // A short poll interval, so a test does not wait long for the game to notice the posted
    // answer.
    apple.pollSeconds = 0.2;
    apple.addCredential = CloudSession::AddCredential;
    platform::AppleSignIn::Install(std::make_unique<platform::BrowserAppleSignIn>(runtime, apple));
  }
  void AfterRun() override {
    // Clears the global sign-ins and links, so that objects tied to this run's runtime, or an
    // address it opened, do not reach the next test.
    platform::AppleSignIn::Install(nullptr);
    platform::Facebook::Install(nullptr);
    platform::Links::Install(nullptr);
  }

  bool FormShown() { return Shown("AuthCanvas/content/buttons/login_form"); }
  bool ErrorShown(const char* key) {
    // Compares with the localized text of `key`, so the check holds in whichever language is
    // loaded; one match among the open general dialogs is enough.
    for (engine::SceneObject* dialog : OpenDialogs("general_dialog"))
      if (TextUtils::GetText(dialog->Find("desc_text")) == TextUtils::GetLocalText(key)) return true;
    return false;
  }
  // A player who signed up with a name on this device and stands at one-based level `level`.
  std::string PlayerAt(int level) {
    StartRun();
    // EXPECT is used here and not ASSERT, because GoogleTest's fatal assertions need a function
    // returning void.
    EXPECT_TRUE(PumpUntil([this] { return FormShown(); }));
    Find("AuthCanvas/content/buttons/login_form/name_input")->GetComponent<engine::InputField>()->SetText("Dana Levi");
    AuthController::instance->SignUpAnonymous();
    EXPECT_TRUE(PumpUntil([this] { return MapOpen(); }));
    // Levels are stored zero-based: PlayerAt(10) stores 9.
    PlayerAPI::SetLevel(level - 1);
    const std::string userId = CommonData::dbUser->UserId();
    // Waits until the server holds the level, so that linking starts from a cloud node that agrees
    // with the local player.
    EXPECT_TRUE(PumpUntil([&] { return Admin("GET", "/Users/" + userId + "/CurrentLevel.json") == level - 1; }));
    return userId;
  }
  // The Facebook account's own record, made on another device.
  void FacebookRecordAt(int level) {
    // Another device id and user id make this a separate node that shares only the Facebook id.
    // The 500 coins and "Old Name" let a test tell which values survived. The level is stored
    // zero-based here too.
    Admin("PUT", "/Users/other-uid.json",
          {{"DeviceId", "other-device"}, {"UserId", "other-uid"}, {"FbId", "fb-100"}, {"Username", "Old Name"},
           {"Coins", 500.0}, {"CurrentLevel", level - 1}});
  }
  // Links the running player to Facebook through the options dialog's row, approving the code.
  void ConnectFacebook() {
    bool answered = false;
    AuthController::instance->ConnectOrDisconnetFacebook([&](std::shared_ptr<DBUser>) { answered = true; });
    // The approval is given only once the code dialog is up, as a person would do it; by then the
    // game has begun the device login that is being approved.
    ASSERT_TRUE(PumpUntil([this] { return !OpenDialogs("facebook_code_dialog").empty(); }));
    provider.ApproveDeviceLogin("fb-token");
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
  }
  // Plays the browser: takes the authorize address the game opened and posts the provider's
  // answer to our server's callback; the callback's status.
  int AnswerAppleSignIn(const std::string& subject, Flaw flaw, const std::string& user = "") {
    // The wait is satisfied by whatever address was opened last, so a test that signs in more than
    // once must clear `lastOpened` before each attempt.
    EXPECT_TRUE(PumpUntil([] { return platform::Links::Get().lastOpened.find("/auth/authorize?") != std::string::npos; }));
    const std::string address = platform::Links::Get().lastOpened;
    auto query = server::ParseQueryString(address.substr(address.find('?') + 1));
    // The state and nonce come from the address the game opened, which ties the answer to this
    // very sign-in. `flaw` spoils the minted token in one way, and Flaw::None leaves it valid.
    std::string form = "state=" + query["state"] + "&code=c1&id_token=" +
                       server::UrlEncode(provider.MintAppleToken(subject, query["nonce"], flaw, "noa@example.org"));
    // The user field is left out of the form when empty, which stands for a sign-in where Apple
    // sends no name.
    if (!user.empty()) form += "&user=" + server::UrlEncode(user);
    const std::string callback = query["redirect_uri"];
    // The redirect address must be our own server's callback, since the post below goes straight
    // to that path and does not follow the address.
    EXPECT_EQ(callback, server->BaseUrl() + "/v1/apple/callback");
    server::HttpClient client("127.0.0.1", server->Port());
    return client.Send("POST", "/v1/apple/callback", form, {{"Content-Type", "application/x-www-form-urlencoded"}}).status;
  }
};

TEST_F(LinkingTest, FacebookFromTheSignInScreenShowsTheCodeAndMakesTheAccountsRecord) {
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return FormShown(); }));
  ASSERT_TRUE(Shown("AuthCanvas/content/buttons/facebook_button"));
  // Presses the real button, so its wiring is tested along with the login flow.
  Find("AuthCanvas/content/buttons/facebook_button")->GetComponent<engine::Button>()->onClick.Invoke();
  ASSERT_TRUE(PumpUntil([this] { return !OpenDialogs("facebook_code_dialog").empty(); }));
  engine::SceneObject* dialog = OpenDialogs("facebook_code_dialog").front();
  EXPECT_EQ(TextUtils::GetText(dialog->Find("code_panel/code_text")), StandInProvider::kUserCode);
  EXPECT_EQ(TextUtils::GetText(dialog->Find("address_text")), "https://www.facebook.com/device");
  provider.ApproveDeviceLogin("fb-token");
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));

  LiveJson users = Users();
  // Exactly one record must exist, so begin() below is the new player's.
  ASSERT_EQ(users.size(), 1u);
  LiveJson record = users.begin().value();
  EXPECT_EQ(record["Username"], "Dana Facebook");
  EXPECT_EQ(record["FbId"], "fb-100");
  EXPECT_EQ(record["Email"], "dana@example.org");
  EXPECT_EQ(record["PhotoUrl"], "https://pics.example/dana.png");
  // The server keeps the identities it has verified apart from the user record, under the
  // signed-in uid.
  EXPECT_EQ(Admin("GET", "/VerifiedIdentities/" + CommonData::authUser->uid + "/FbId.json"), "fb-100");
  EXPECT_FALSE(platform::Facebook::Get().IsLoggedIn()) << "no login is kept beyond the flow";
  EXPECT_EQ(provider.ActivationsSeen(), 1);
}

TEST_F(LinkingTest, LinkingAtLevelTenTheAccountsRecordAtTwentySurvivesWithThisDevicesIds) {
  const std::string userId = PlayerAt(10);
  FacebookRecordAt(20);
  ConnectFacebook();
  // ConnectFacebook returns when the game's callback fires; this waits for the linked record to
  // reach the server before the nodes are compared.
  ASSERT_TRUE(PumpUntil([&] { return Admin("GET", "/Users/" + userId + "/FbId.json") == "fb-100"; }));
  const DBUser& current = *CommonData::dbUser;
  // Stored level 19 from the account beats the device's 9, so level and coins come from the other
  // record, while the user id and device id stay this device's.
  EXPECT_EQ(current.CurrentLevel(), 19);
  EXPECT_EQ(current.Coins(), 500.0f);
  EXPECT_EQ(current.UserId(), userId);
  EXPECT_EQ(current.DeviceId(), "device-1");
  EXPECT_EQ(current.Username(), "Dana Facebook");
  EXPECT_EQ(current.PhotoUrl(), "https://pics.example/dana.png");
  LiveJson users = Users();
  EXPECT_FALSE(users.contains("other-uid")) << "the other node is removed";
  EXPECT_EQ(users[userId]["CurrentLevel"], 19);
}

// The mirror case: the device's stored level 19 beats the account's 9, so progress stays. The name
// still changes from "Dana Levi" to the one Facebook gives.
TEST_F(LinkingTest, LinkingAtLevelTwentyTheCurrentRecordSurvivesAndTheAccountsOldNodeGoes) {
  const std::string userId = PlayerAt(20);
  FacebookRecordAt(10);
  ConnectFacebook();
  ASSERT_TRUE(PumpUntil([&] { return Admin("GET", "/Users/" + userId + "/FbId.json") == "fb-100"; }));
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 19);
  EXPECT_EQ(CommonData::dbUser->Username(), "Dana Facebook");
  LiveJson users = Users();
  EXPECT_FALSE(users.contains("other-uid"));
  EXPECT_EQ(users[userId]["CurrentLevel"], 19);
}

TEST_F(LinkingTest, DisconnectingFacebookKeepsTheFirstWordOfTheNameAndTheFacebookId) {
  PlayerAt(3);
  ConnectFacebook();
  ASSERT_TRUE(AuthController::instance->IsLoggedToFacebook());
  bool answered = false;
  // The same method links or unlinks depending on the present state; being connected, this call
  // disconnects. Its callback runs before the call returns, with a null user, so `answered` is
  // checked without pumping frames.
  AuthController::instance->ConnectOrDisconnetFacebook([&](std::shared_ptr<DBUser> user) {
    answered = true;
    EXPECT_FALSE(user);
  });
  EXPECT_TRUE(answered);
  // "Dana Facebook" is cut to "Dana" and the photo is emptied. The Facebook id stays in the
  // record, so a filled FbId does not by itself mean the player is logged in.
  EXPECT_EQ(CommonData::dbUser->Username(), "Dana");
  EXPECT_EQ(CommonData::dbUser->PhotoUrl(), "");
  EXPECT_EQ(CommonData::dbUser->FbId(), "fb-100");
  EXPECT_FALSE(AuthController::instance->IsLoggedToFacebook());
}

TEST_F(LinkingTest, FacebookTokensTheProviderRefusesAndCancelledLoginsMakeNothing) {
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return FormShown(); }));
  AuthController::instance->LoginWithFacebook();
  ASSERT_TRUE(PumpUntil([this] { return !OpenDialogs("facebook_code_dialog").empty(); }));
  // The dialog's red button cancels the login.
  OpenDialogs("facebook_code_dialog").front()->Find("buttons/red_button")->GetComponent<engine::Button>()->onClick.Invoke();
  // Waiting for the loading dialog to go means the flow has ended, so the missing error below is
  // not merely one that has yet to appear.
  ASSERT_TRUE(PumpUntil([this] { return OpenDialogs("loading_dialog").empty(); }));
  EXPECT_FALSE(ErrorShown("ERROR_LINK")) << "a cancelled login is no error";

  provider.AddFacebookAccount("graph-only", {"fb-200", "Eve", "", ""});
  AuthController::instance->LoginWithFacebook();
  ASSERT_TRUE(PumpUntil([this] { return !OpenDialogs("facebook_code_dialog").empty(); }));
  provider.ApproveDeviceLogin("unknown-token");  // the Graph API knows no such token
  ASSERT_TRUE(PumpUntil([this] { return ErrorShown("ERROR_LINK"); }));
  // After both attempts the player is still at the sign-in form and the server has no user record.
  EXPECT_TRUE(FormShown());
  EXPECT_TRUE(Users().empty());
}

TEST_F(LinkingTest, AppleWithoutANameMakesAGuestWhoseAppleIdTheServerVerified) {
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return FormShown(); }));
  ASSERT_TRUE(Shown("AuthCanvas/content/buttons/apple_button"));
  AuthController::instance->LoginWithApple();
  EXPECT_EQ(AnswerAppleSignIn("apple-77", Flaw::None), 200);
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  const std::string name = CommonData::dbUser->Username();
  // rfind with position 0 tests for a prefix. It is an ASSERT because the next line skips the five
  // letters of "guest" and parses the rest as a number, which would throw on another kind of name.
  ASSERT_EQ(name.rfind("guest", 0), 0u) << name;
  EXPECT_LT(std::stoi(name.substr(5)), 1500);
  EXPECT_EQ(CommonData::dbUser->AppleId(), "apple-77");
  EXPECT_EQ(CommonData::dbUser->Email(), "noa@example.org");
  EXPECT_EQ(Admin("GET", "/VerifiedIdentities/" + CommonData::authUser->uid + "/AppleId.json"), "apple-77");
}

TEST_F(LinkingTest, AppleGivesTheFirstNameOnTheFirstSignIn) {
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return FormShown(); }));
  AuthController::instance->LoginWithApple();
  // The name travels in the form's user field, not in the token; of "Noa" and "Bar" only the first
  // name becomes the username.
  EXPECT_EQ(AnswerAppleSignIn("apple-78", Flaw::None, R"({"name":{"firstName":"Noa","lastName":"Bar"}})"), 200);
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  EXPECT_EQ(CommonData::dbUser->Username(), "Noa");
}

TEST_F(LinkingTest, AppleTokensThatDoNotHoldAreRefusedAndMakeNoRecord) {
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return FormShown(); }));
  // Each token is wrong in a single respect, so every check is tried by itself, one after another
  // in the same run.
  const Flaw flaws[] = {Flaw::Expired, Flaw::WrongAudience, Flaw::BadSignature, Flaw::WrongNonce, Flaw::WrongIssuer};
  for (Flaw flaw : flaws) {
    SCOPED_TRACE(static_cast<int>(flaw));
    // Without this, AnswerAppleSignIn would find the previous round's address and answer with its
    // old state and nonce.
    platform::Links::Get().lastOpened.clear();
    AuthController::instance->LoginWithApple();
    EXPECT_EQ(AnswerAppleSignIn("apple-99", flaw), 400);
    ASSERT_TRUE(PumpUntil([this] { return ErrorShown("ERROR_LINK"); }));
    // Closes this round's error and runs two frames, so the next round's ErrorShown cannot be met
    // by a dialog left over from this one.
    DialogController::instance->CloseAllDialogs();
    run->Frames(2);
  }
  EXPECT_TRUE(Users().empty());
  EXPECT_TRUE(FormShown());
  // A null answer means the node does not exist: none of the refused tokens left a verified
  // identity behind.
  EXPECT_TRUE(Admin("GET", "/VerifiedIdentities.json").is_null());
}

}  // namespace
}  // namespace lex
