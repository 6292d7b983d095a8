// Sign-in at start against the real server: the sign-up form and its name rules, the device's
// record on later starts, the cloud record deleted or renamed, broken and failed cloud reads,
// blocked records and the anti-tamper reaction.
#include <gtest/gtest.h>

#include "accounts/auth_controller.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "platform/prefs_store.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "support/live_game.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using testing_support::LiveJson;

// Plays whole starts of the game through the sign-in screen and compares what the player sees with
// what the device store and the cloud hold afterwards. A test typically signs up "Dana", changes
// the cloud record, the device store or the network answers, then starts again. The outcome of a
// tap or a start arrives over later frames, so it is awaited with PumpUntil before anything is
// checked. Edits made through Admin come after EndRunAndLandItsWrites, because a late write of the
// earlier run could overwrite them.
const char* kForm = "AuthCanvas/content/buttons/login_form";

// Adds the steps of the sign-in screen to the live game: filling the form, reading the newest
// dialog and answering it. The helpers look objects up by path on each call, so none of them keeps
// a pointer from one run into the next.
class SignInTest : public testing_support::LiveGameTest {
 protected:
  bool FormShown() { return Shown(kForm); }
  void TypeName(const std::string& name) {
    Find(std::string(kForm) + "/name_input")->GetComponent<engine::InputField>()->SetText(name);
  }
  void TapSignUp() { Find(std::string(kForm) + "/sign_up_button")->GetComponent<engine::Button>()->onClick.Invoke(); }
  // The text of the newest general dialog, or "" when none is open.
  std::string DialogText() {
    engine::SceneObject* canvas = Find("DialogCanvas");
    std::string text;
    // Does not stop at the first match, so the last active one in child order wins; that is the
    // newest while dialogs are added at the end. Matching part of the name also accepts names with
    // something before or after it.
    for (engine::SceneObject* child : canvas->Children())
      if (child->Name().find("general_dialog") != std::string::npos && child->ActiveInHierarchy())
        text = TextUtils::GetText(child->Find("desc_text"));
    return text;
  }
  // Compares against the key's text in the current language, so the tests do not depend on any
  // wording. With several dialogs open, only the newest counts.
  bool DialogSays(const char* key) { return DialogText() == TextUtils::GetLocalText(key); }
  // Taps the confirm button of the newest general dialog, once it has popped in.
  void Confirm() {
    run->Frames(30);
    engine::SceneObject* button = nullptr;
    for (engine::SceneObject* child : Find("DialogCanvas")->Children())
      if (child->Name().find("general_dialog") != std::string::npos && child->ActiveInHierarchy())
        button = child->Find("buttons/green_button");
    // A failed ASSERT leaves only this helper; the test that called it goes on to its next wait.
    ASSERT_TRUE(button) << "no dialog to confirm";
    button->GetComponent<engine::Button>()->onClick.Invoke();
  }
  void CloseDialogs() {
    DialogController::instance->CloseAllDialogs();
    // Gives the closing a moment to take effect, so that the next DialogText does not read the
    // dialog of the case before.
    run->Frames(2);
  }
  // A first start that signs up "Dana" and reaches the map; the player's cloud key.
  std::string SignUpDana() {
    StartRun();
    // EXPECT instead of ASSERT, since ASSERT can only be used in a function returning void and
    // this one returns the key.
    EXPECT_TRUE(PumpUntil([this] { return FormShown(); }));
    TypeName("Dana");
    TapSignUp();
    EXPECT_TRUE(PumpUntil([this] { return MapOpen(); }));
    return CommonData::dbUser ? CommonData::dbUser->UserId() : "";
  }
};

TEST_F(SignInTest, AFirstStartAsksForANameAndOnlyAValidOneMakesThePlayer) {
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return FormShown(); }));
  struct Case {
    std::string name;
    const char* error;
  };
  // A name of fewer than two characters and one of 21 characters in four words share ERROR_EMPTY.
  // A digit, Hebrew letters and blanks alone give ERROR_LANG: two spaces are long enough to pass
  // the first rule and fail on their content.
  const Case refused[] = {{"", "ERROR_EMPTY"},         {"D", "ERROR_EMPTY"},       {"Dana1", "ERROR_LANG"},
                          {"דנה", "ERROR_LANG"},        {"  ", "ERROR_LANG"},       {"Dana Maria Levi Cohen", "ERROR_EMPTY"}};
  for (const Case& c : refused) {
    TypeName(c.name);
    TapSignUp();
    run->Frames(3);
    EXPECT_TRUE(DialogSays(c.error)) << "\"" << c.name << "\" shows \"" << DialogText() << "\"";
    EXPECT_TRUE(FormShown());
    CloseDialogs();
  }
  // After all the refusals the cloud is still empty, so a refused name is stopped before anything
  // is written.
  EXPECT_TRUE(Users().empty());

  TypeName("Dana Levi");
  TapSignUp();
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  LiveJson users = Users();
  ASSERT_EQ(users.size(), 1u);
  // The size check above makes the first entry the only one. Its key has to be the account's uid,
  // as later starts find the record by account.
  const std::string key = users.begin().key();
  EXPECT_EQ(key, CommonData::authUser->uid);
  EXPECT_EQ(users[key]["Username"], "Dana Levi");
  EXPECT_EQ(users[key]["DeviceId"], "device-1");
}

TEST_F(SignInTest, ALaterStartGoesStraightToTheMapWithTheSameAccountAndRecord) {
  const std::string userId = SignUpDana();
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  EXPECT_FALSE(FormShown());
  EXPECT_EQ(CommonData::authUser->uid, userId);  // the kept session, not a new account
  EXPECT_EQ(CommonData::dbUser->Username(), "Dana");
  EXPECT_EQ(Users().size(), 1u);
}

TEST_F(SignInTest, ACloudRecordThatWasDeletedWipesTheDeviceAndAsksForANameAgain) {
  const std::string userId = SignUpDana();
  // A write still on its way would recreate the record right after the DELETE.
  EndRunAndLandItsWrites();
  Admin("DELETE", "/Users/" + userId + ".json");
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return FormShown(); }));
  EXPECT_FALSE(platform::Prefs::Get().HasKey("User"));
  EXPECT_FALSE(CommonData::dbUser);
}

TEST_F(SignInTest, ANameChangedInTheCloudWipesTheDeviceAndTheCloudRecordIsLoaded) {
  const std::string userId = SignUpDana();
  EndRunAndLandItsWrites();
  // The new name no longer matches the device's "Dana", which is what triggers the wipe. The level
  // is changed along with it to show that the whole cloud record is taken over and not just the
  // name.
  Admin("PATCH", "/Users/" + userId + ".json", {{"Username", "Noa"}, {"CurrentLevel", 7}});
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  EXPECT_EQ(CommonData::dbUser->Username(), "Noa");
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 7);
  EXPECT_EQ(Users().size(), 1u);
}

TEST_F(SignInTest, AFailedOrBrokenCloudReadShowsNoInternetAndNeverWipesNorMakesASecondRecord) {
  const std::string userId = SignUpDana();
  struct Case {
    const char* what;
    platform::HttpResponse answer;
  };
  // Status 0 is a connection that failed; the two answers with status 200 arrive but cannot be
  // used, one cut off inside a string, the other valid JSON with text where the level number
  // belongs. None of them may pass for "no such record", which would wipe the device.
  const Case cases[] = {
      {"the server went away", {0, "", {}, "Connection refused"}},
      {"a truncated answer", {200, R"({")" + userId + R"(":{"Username":"Da)", {}, ""}},
      {"a record of the wrong shape", {200, R"({")" + userId + R"(":{"Username":"Dana","CurrentLevel":"far"}})", {}, ""}},
      {"a service error", {500, R"({"error":"store unavailable"})", {}, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One failure per case: the first lookup uses it up and the retry after Confirm reaches the
    // server.
    int broken = 1;
    web->intercept = [&](const platform::HttpRequest& request) -> std::optional<platform::HttpResponse> {
      // Only the lookup query is answered here; returning nullopt sends other requests to the
      // server as usual.
      if (broken > 0 && request.url.find("/Users.json?orderBy") != std::string::npos) {
        --broken;
        return c.answer;
      }
      return std::nullopt;
    };
    StartRun();
    ASSERT_TRUE(PumpUntil([this] { return DialogSays("NO_INTERNET"); }));
    EXPECT_TRUE(platform::Prefs::Get().HasKey("User"));
    EXPECT_FALSE(FormShown());
    // The second try reads the record.
    Confirm();
    ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
    EXPECT_EQ(CommonData::dbUser->UserId(), userId);
    EXPECT_EQ(Users().size(), 1u);
  }
}

TEST_F(SignInTest, AFailedLookupOnAFreshDeviceOffersNoFormThatCouldMakeASecondRecord) {
  SignUpDana();
  platform::Prefs::Get().DeleteAll();  // this device forgot the record; the cloud still has it
  // Fails the lookup for as long as it is installed, so repeated tries cannot slip through before
  // the form is checked.
  web->intercept = [](const platform::HttpRequest& request) -> std::optional<platform::HttpResponse> {
    if (request.url.find("/Users.json?orderBy") != std::string::npos) return platform::HttpResponse{503, "", {}, ""};
    return std::nullopt;
  };
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return DialogSays("NO_INTERNET"); }));
  EXPECT_FALSE(FormShown());
  // Has to go before Confirm, since the retry it starts must find the server answering.
  web->intercept = nullptr;
  Confirm();
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  EXPECT_EQ(CommonData::dbUser->Username(), "Dana");
  EXPECT_EQ(Users().size(), 1u);
}

TEST_F(SignInTest, ABlockedRecordStaysOnTheSignInScreenWithTheMessage) {
  const std::string userId = SignUpDana();
  EndRunAndLandItsWrites();
  Admin("PATCH", "/Users/" + userId + ".json", {{"BlockUser", true}});
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return DialogSays("USER_BLOCKED"); }));
  // There is no event to wait for when nothing should happen, so time is run on before the map is
  // checked to be closed.
  Seconds(3);
  EXPECT_TRUE(Shown("AuthCanvas"));
  EXPECT_FALSE(MapOpen());
}

TEST_F(SignInTest, ATamperedValueBlocksThePlayerOnceAndEndsOnTheSignInScreen) {
  const std::string userId = SignUpDana();
  int restarts = 0;
  engine::Subscription counting(AuthController::restartRequested, [&restarts] { ++restarts; });
  platform::Prefs::Get().onTamperDetected();
  ASSERT_TRUE(PumpUntil([this] { return DialogSays("USER_BLOCKED"); }));
  // The dialog shows before the write is known to have landed, so the cloud is polled until the
  // flag is there.
  ASSERT_TRUE(PumpUntil([&] { return Admin("GET", "/Users/" + userId + "/BlockUser.json") == true; }));
  Seconds(3);
  EXPECT_TRUE(Shown("AuthCanvas"));
  platform::Prefs::Get().onTamperDetected();  // a second report changes nothing
  Seconds(3);
  EXPECT_EQ(restarts, 1);
  EXPECT_TRUE(CommonData::dbUser->BlockUser());
}

TEST_F(SignInTest, ATamperFoundBeforeAnyRecordBlocksTheRecordSignInInstalls) {
  SignUpDana();
  // The sequence is held back until online->Check() below, which leaves a gap for the report to
  // arrive while no record exists. The block has to be remembered and put on the record installed
  // later.
  StartRun(false);
  platform::Prefs::Get().onTamperDetected();  // while the device is read, before any record
  online->Check();
  ASSERT_TRUE(PumpUntil([this] { return DialogSays("USER_BLOCKED"); }));
  EXPECT_TRUE(CommonData::dbUser->BlockUser());
}

}  // namespace
}  // namespace lex
