/*
 * Covers the settings record from its first default save to loading, damage and wiping.
 * GetSettings reads the "Settings" text from the device store, or makes defaults, and also applies
 * what it finds to the sound player and the notification scheduler. Setters change the record in
 * CommonData and save it as a whole. A test imitates a new start by dropping that record and
 * calling GetSettings again, so what it then sees must come from the store.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "player/cloud_fixture.h"
#include "player/log_capture.h"
#include "player/prefs_manager.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"

namespace lex {
namespace {

using testing_support::LogCapture;

class SettingsTest : public testing_support::CloudFixture {};

// The full text is compared, so field names, order and number formats are fixed here and a new
// setting needs a change in this test. The brain data starts as null, while the fortune record and
// the promotion map exist from the start.
TEST_F(SettingsTest, FirstStartStoresDefaultsWithAnEmptyFortuneRecordAndPromotionMap) {
  std::shared_ptr<SettingsPrefs> settings = SettingsDB::GetSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(CommonData::settingsPrefs, settings);
  EXPECT_EQ(
      *Store().Get("Settings"),
      R"({"IsMuted":false,"IsCancelVibrate":false,"WasOffline":false,"SeenUpgradeItemTutorial":false,)"
      R"("HadReceivedHelp":false,"DontShowNotifications":false,"RegularTimeOfWrongAns":0.0,"VIPTimeOfWrongAns":0.0,)"
      R"("SeenPromotionTimes":0,"QuestionWrongTimes":0,"UserBrainData":null,)"
      R"("UserFortuneData":{"FortuneSpins":0,"IsPiggyBroke":false,"PiggyCoinsNum":0,"TotalSpinsFromStart":0,)"
      R"("PendingPrizeSlot":-1},)"
      R"("PromotionSeenTime":{},)"
      R"("Comfort":{"TextSize":null,"Look":null,"ColourBlindSafe":null,"ReducedMotion":null,)"
      R"("MusicVolume":100,"EffectsVolume":100,"LeftHanded":false}})");
}

TEST_F(SettingsTest, EverySetterSavesAndALaterStartReadsItBack) {
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  SettingsPrefs& settings = *CommonData::settingsPrefs;
  // Thirteen digits are more than a float can hold, so storing this value in single precision
  // would show up as a difference below.
  settings.SetRegularTimeOfWrongAns(1718012345678.0);
  settings.SetQuestionWrongTimes(4);
  settings.SetUserBrainData(BrainData(10, 20, 30, 5, 6.5f, 7, 2));
  // This writes into the map and is not a setter. The SetIsCancelVibrate call after it saves the
  // whole record, and the map entry with it.
  settings.GetPromotionSeenTime()["Spring sale"] = 1718000000000.0;
  settings.SetIsCancelVibrate(true);

  // Without this the check could be met by the record still in memory.
  CommonData::settingsPrefs.reset();
  std::shared_ptr<SettingsPrefs> loaded = SettingsDB::GetSettings();
  EXPECT_EQ(loaded->RegularTimeOfWrongAns(), 1718012345678.0);
  EXPECT_EQ(loaded->QuestionWrongTimes(), 4);
  ASSERT_TRUE(loaded->GetUserBrainData());
  EXPECT_EQ(loaded->GetUserBrainData()->userLangPoints, 6.5f);
  EXPECT_EQ(loaded->GetUserBrainData()->currLevel, 2);
  EXPECT_EQ(loaded->GetPromotionSeenTime().at("Spring sale"), 1718000000000.0);
  EXPECT_TRUE(loaded->IsCancelVibrate());
}

// Setting the flag mutes the player at once, and loading must do it again because the player's own
// state is not part of the settings text.
TEST_F(SettingsTest, MutedSettingsSilenceTheSoundPlayerWhenLoaded) {
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  CommonData::settingsPrefs->SetIsMuted(true);
  EXPECT_TRUE(platform::Sound::Get().IsMuted());

  platform::Sound::Get().SetMuted(false);  // a new run starts with sound on
  CommonData::settingsPrefs.reset();
  SettingsDB::GetSettings();
  EXPECT_TRUE(platform::Sound::Get().IsMuted());
}

// Two moments are checked: the change of the setting, and a later load with the setting still on.
TEST_F(SettingsTest, SwitchingNotificationsOffCancelsPendingOnesNowAndAtEveryStart) {
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  Scheduler().ScheduleAfter({"DAILY", "", "c", ""}, 60, platform::NotificationRepeat::None);
  CommonData::settingsPrefs->SetDontShowNotifications(true);
  EXPECT_TRUE(Scheduler().Pending().empty());

  // Put straight into the scheduler while notifications are off, this weekly one shows that
  // loading clears repeating entries too.
  Scheduler().ScheduleAfter({"REMINDER", "", "c", ""}, 60, platform::NotificationRepeat::Weekly);
  CommonData::settingsPrefs.reset();
  SettingsDB::GetSettings();
  EXPECT_TRUE(Scheduler().Pending().empty());
}

// The three texts fail in different ways: cut-off JSON, a text where a boolean belongs, and a list
// where an object belongs. Each must give usable defaults and leave a line in the log.
TEST_F(SettingsTest, DamagedOrWrongShapedStoredSettingsStartFromDefaults) {
  for (const char* stored : {"{\"IsMuted\":", "{\"IsMuted\":\"yes\"}", "[1,2]"}) {
    Store().Write("Settings", stored);
    // A new capture for each text, so lines logged for an earlier one cannot satisfy the check.
    LogCapture log;
    std::shared_ptr<SettingsPrefs> settings = SettingsDB::GetSettings();
    ASSERT_TRUE(settings) << stored;
    EXPECT_FALSE(settings->IsMuted());
    EXPECT_FALSE(log.lines.empty()) << stored;
    CommonData::settingsPrefs.reset();
  }
}

// A null pointer is not saved as "null" over the old text; the call leaves the key as it was.
TEST_F(SettingsTest, SavingAnEmptyObjectKeepsThePreviousValue) {
  Store().Write("UpgradeItems", R"({"Items":[]})");
  PrefsManager::SaveObject("UpgradeItems", std::shared_ptr<SettingsPrefs>());
  EXPECT_EQ(*Store().Get("UpgradeItems"), R"({"Items":[]})");
  SettingsDB::SaveSettings();  // no current settings: nothing written
  EXPECT_FALSE(Store().HasKey("Settings"));
}

// Messages_3 and Level_12 are numbered keys, so wiping has to reach beyond the plain names of the
// user, settings and upgrade records.
TEST_F(SettingsTest, WipingLocalDataRemovesEveryKey) {
  SignIn();
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  PlayerAPI::SaveUserLocaly();
  Store().Write("UpgradeItems", R"({"Items":[]})");
  Store().Write("Messages_3", "{}");
  Store().Write("Level_12", "{}");
  PlayerAPI::RemoveUserLocaly();
  for (const char* key : {"User", "Settings", "UpgradeItems", "Messages_3", "Level_12"})
    EXPECT_FALSE(Store().HasKey(key)) << key;
}

// Using a spin needs one to be there, so the first attempt fails and counts nothing. Then 0 + 2 -
// 1 leaves 1 spin and a total of 1.
TEST_F(SettingsTest, FortuneSpinsAreCountedAndUsedOnTheSettingsRecord) {
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  EXPECT_FALSE(UserFortuneData::UseSpinCurrency());
  UserFortuneData::ChangeFortuneSpin(2);
  EXPECT_TRUE(UserFortuneData::UseSpinCurrency());
  // A reference to the live record, so the checks further down see later changes without fetching
  // it again.
  const UserFortuneData& fortune = CommonData::settingsPrefs->GetUserFortuneData();
  EXPECT_EQ(fortune.FortuneSpins(), 1);
  EXPECT_EQ(fortune.TotalSpinsFromStart(), 1);
  UserFortuneData::ChangeFortuneSpin(-5);  // one use, whatever the amount
  EXPECT_EQ(fortune.TotalSpinsFromStart(), 2);
  // The change is in the stored text as well: 1 - 5 = -4 spins, with the total raised by one to 2.
  EXPECT_NE(Store()
                .Get("Settings")
                ->find(R"("FortuneSpins":-4,"IsPiggyBroke":false,"PiggyCoinsNum":0,"TotalSpinsFromStart":2)"),
            std::string::npos);
}

// A fortune record is taken whole or not at all. In the first case the negative spins also discard
// the 300 piggy coins and the broken piggy, although those fields are readable.
TEST_F(SettingsTest, ADamagedFortuneRecordIsReadAsANewOneWithOneLineAndCostsNothingElse) {
  const char* damaged[] = {
      R"({"FortuneSpins":-2,"IsPiggyBroke":true,"PiggyCoinsNum":300,"TotalSpinsFromStart":4})",
      R"({"FortuneSpins":3,"IsPiggyBroke":false,"PiggyCoinsNum":-5,"TotalSpinsFromStart":4})",
      R"("not a record")",
      R"({"FortuneSpins":"three"})",
  };
  for (const char* fortune : damaged) {
    // The damaged part is set into otherwise good settings, and QuestionWrongTimes must come
    // through as 4 to show that the damage stays inside the fortune record.
    Store().Write("Settings", std::string(R"({"QuestionWrongTimes":4,"UserFortuneData":)") + fortune + "}");
    CommonData::settingsPrefs.reset();
    LogCapture log;
    std::shared_ptr<SettingsPrefs> loaded = SettingsDB::GetSettings();
    EXPECT_EQ(loaded->QuestionWrongTimes(), 4) << fortune;
    const UserFortuneData& record = loaded->GetUserFortuneData();
    EXPECT_EQ(record.FortuneSpins(), 0) << fortune;
    EXPECT_FALSE(record.IsPiggyBroke()) << fortune;
    EXPECT_EQ(record.PiggyCoinsNum(), 0) << fortune;
    EXPECT_EQ(record.TotalSpinsFromStart(), 0) << fortune;
    // Exactly one line may name the record, so logging each bad field separately would fail here.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.find("UserFortuneData") != std::string::npos; }),
              1)
        << fortune;
  }
}

}  // namespace
}  // namespace lex
