/*
 * Fixes the JSON form in which a DBUser is stored and how tolerant reading it back is. ToJsonText
 * and FromJsonText are run against exact texts, round trips and damaged input; a failed read gives
 * an empty optional and a log line. Absent keys, null values and values of the wrong type are
 * three separate cases with different results. A small record of the test's own covers protected
 * text that is not passed through a constructor.
 */
#include <gtest/gtest.h>

#include "player/db_user.h"
#include "backend/json_form_impl.h"
#include "player/log_capture.h"
#include "player/prices.h"

namespace lex {
namespace {

using testing_support::LogCapture;

// A record whose protected text is a property rather than a constructor parameter.
class HiddenTextRecord {
 public:
  static constexpr const char* kRecordName = "HiddenTextRecord";
  static HiddenTextRecord ForReading() { return {}; }
  // One list serves both directions, since Self can be a const record when writing and a mutable
  // one when reading. The order of the calls is the order of the keys in the text.
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("Note", self.note);
    v.Field("Count", self.count);
  }
  ObscuredText note;
  Obscured<std::int32_t> count;
};

// Compared as exact text, so key order and number form count: floats keep a decimal (50.0) and
// integers have none. The coins come from Prices::START_COINS, so a new start amount changes this
// text too.
const char* kFreshRecord =
    R"({"DeviceId":null,"UserId":null,"Email":null,"FbId":null,"AppleId":null,"PhotoUrl":null,)"
    R"("Username":"Dana","NoAds":false,"Coins":50.0,"CurrentLevel":0,"DailyLevelTime":0.0,"DailyLevelNum":0,)"
    R"("UpdateUser":false,"IsVIP":false,"VIPLevelNum":0,"BlockUser":false,"WasInvited":false,)"
    R"("IsFacebookLiked":false,"IsRatedStore":false,"IsFollowInstagram":false})";

TEST(DBUserJson, FreshRecordHasTheExactFormWithNullForAbsentText) {
  EXPECT_EQ(ToJsonText(DBUser("Dana")), kFreshRecord);
}

TEST(DBUserJson, EveryFieldSurvivesARoundTrip) {
  // The email is empty and the photo is absent: the first must be written as "" and the second as
  // null.
  DBUser user("Dana", std::string(), "fb-1", std::nullopt, "u-7", "d-4f1c", "apple-2");
  user.SetNoAds(true);
  user.SetCoins(12345.5f);
  user.SetCurrentLevel(41);
  // The half needs a double; a float cannot hold a number of this size that finely.
  user.SetDailyLevelTime(1718012345678.5);
  user.SetDailyLevelNum(3);
  user.SetUpdateUser(true);
  user.SetIsVIP(true);
  user.SetVIPLevelNum(9);
  user.SetBlockUser(true);
  user.SetWasInvited(true);
  user.SetIsFacebookLiked(true);
  user.SetIsRatedStore(true);
  user.SetIsFollowInstagram(true);

  std::string text = ToJsonText(user);
  EXPECT_NE(text.find(R"("Email":"","FbId":"fb-1","AppleId":"apple-2","PhotoUrl":null)"), std::string::npos) << text;
  std::optional<DBUser> back = FromJsonText<DBUser>(text);
  ASSERT_TRUE(back);
  // Writing the copy again and comparing the texts checks all the written fields at once.
  EXPECT_EQ(ToJsonText(*back), text);
  EXPECT_EQ(back->Coins(), 12345.5f);
  EXPECT_EQ(back->DailyLevelTime(), 1718012345678.5);
  EXPECT_EQ(back->DeviceId(), "d-4f1c");
}

TEST(DBUserJson, AbsentKeysKeepTheConstructedValues) {
  const std::int32_t saved = Prices::START_COINS;
  Prices::START_COINS = 80;
  std::optional<DBUser> user = FromJsonText<DBUser>(R"({"Username":"Dana","IsVIP":true})");
  // Put back before the assertion, because a failing ASSERT_TRUE leaves the test and later tests
  // would start with 80 coins.
  Prices::START_COINS = saved;
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Coins(), 80.0f);
  EXPECT_EQ(user->CurrentLevel(), 0);
  EXPECT_TRUE(user->IsVIP());
}

TEST(DBUserJson, KeysMatchIgnoringCaseAndUnknownKeysAreIgnored) {
  std::optional<DBUser> user =
      FromJsonText<DBUser>(R"({"username":"Dana","DEVICEID":"d-1","coins":7,"Extra":{"a":[1]}})");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Username(), "Dana");
  EXPECT_EQ(user->DeviceId(), "d-1");
  EXPECT_EQ(user->Coins(), 7.0f);
}

// Null is not the same as an absent key: null coins read as 0, while absent ones keep the start
// amount.
TEST(DBUserJson, NullNumbersAndFlagsReadAsZeroAndFalse) {
  std::optional<DBUser> user =
      FromJsonText<DBUser>(R"({"Username":null,"Coins":null,"CurrentLevel":null,"IsVIP":null})");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Coins(), 0.0f);
  EXPECT_EQ(user->CurrentLevel(), 0);
  EXPECT_FALSE(user->IsVIP());
  EXPECT_EQ(user->Username(), "");
}

TEST(DBUserJson, WholeAndFractionalNumbersBothReadBack) {
  // 12.0 is accepted for an integer field because it is whole; 7.5 is refused in the malformed
  // cases below.
  std::optional<DBUser> whole =
      FromJsonText<DBUser>(R"({"Coins":50,"DailyLevelTime":1718012345678,"CurrentLevel":12.0})");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Coins(), 50.0f);
  EXPECT_EQ(whole->DailyLevelTime(), 1718012345678.0);
  EXPECT_EQ(whole->CurrentLevel(), 12);
  // Floats are written in their shortest form, so a cloud copy reads back as the same float.
  DBUser user("Dana");
  // Widened to a double, 0.15f would print as 0.15000000596 and so on; the comma in the searched
  // text rules that out.
  user.SetCoins(0.15f);
  EXPECT_NE(ToJsonText(user).find(R"("Coins":0.15,)"), std::string::npos);
}

TEST(DBUserJson, MalformedOrWrongShapedInputGivesNothingAndALogLine) {
  struct Case {
    const char* text;
    const char* logged;
  };
  // 4294967296 is 2 to the power of 32, so it does not fit the 32-bit level and would become 0 if
  // it were simply cut. A flag does not accept 1 in place of true.
  const Case cases[] = {
      {R"({"Username":"Dana","Coins":)", "not JSON"},
      {R"(["Dana"])", "expected a JSON object"},
      {R"("Dana")", "expected a JSON object"},
      {R"({"Coins":"lots"})", "\"Coins\""},
      {R"({"CurrentLevel":7.5})", "\"CurrentLevel\""},
      {R"({"CurrentLevel":4294967296})", "\"CurrentLevel\""},
      {R"({"IsVIP":1})", "\"IsVIP\""},
      {R"({"Username":{"first":"Dana"}})", "\"Username\""},
      {"", "not JSON"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, since several cases expect the same text and an earlier line
    // must not satisfy a later one.
    LogCapture log;
    EXPECT_FALSE(FromJsonText<DBUser>(c.text)) << c.text;
    EXPECT_TRUE(log.Contains(c.logged)) << c.text;
  }
}

TEST(DBUserJson, ProtectedTextOutsideTheConstructorCannotBeReadBack) {
  HiddenTextRecord record;
  record.note.Set("kept?");
  record.count = 3;
  std::string text = ToJsonText(record);
  EXPECT_EQ(text, R"({"Note":"kept?","Count":3})");

  LogCapture log;
  std::optional<HiddenTextRecord> back = FromJsonText<HiddenTextRecord>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->note.Get(), std::nullopt);
  // The note that stays absent does not fail the read as a whole; the count still arrives.
  EXPECT_EQ(back->count.Get(), 3);
  EXPECT_TRUE(log.Contains("Code not implemented yet!"));
}

}  // namespace
}  // namespace lex

// Stands at global scope, outside both namespaces. The qualified name still finds the class,
// because members of an unnamed namespace are visible through the namespace around it.
LEX_JSON_FORM(lex::HiddenTextRecord);
