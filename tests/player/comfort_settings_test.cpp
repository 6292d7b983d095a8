// The comfort options kept with the local settings: presets of the settings file, the player's
// own choices over them, records of older versions, values no version knows, and what is put
// in force (the text scale, the sound volumes).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/runtime.h"
#include "platform/settings.h"
#include "platform/sound_player.h"
#include "player/cloud_fixture.h"
#include "player/log_capture.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"
#include "ui/comfort.h"

namespace lex {
namespace {

using testing_support::LogCapture;

// The destructor clears the presets and puts the default options back in force, since both outlive
// a test. It runs before the base destructor, while the fixture's sound player is still installed.
class ComfortSettingsTest : public testing_support::CloudFixture {
 protected:
  ~ComfortSettingsTest() override {
    Presets("");
    Comfort::Apply({});
  }
  static void Presets(const std::string& json) { platform::Settings::Current().Set("comfort", json); }
  // A new run on the same device: the settings are read again.
  std::shared_ptr<SettingsPrefs> Restart() {
    // The old object is let go before the record is read, so only what the device storage holds
    // carries over to the new run.
    CommonData::settingsPrefs.reset();
    CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
    return CommonData::settingsPrefs;
  }
  // Gives a number where LogCapture::Contains gives yes or no, so a value that is reported twice
  // fails the test.
  static int LinesWith(const LogCapture& log, const std::string& part) {
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
};

TEST_F(ComfortSettingsTest, ARecordOfAnOlderVersionReadsWithTheDefaults) {
  Store().Write("Settings", R"({"IsMuted":true,"IsCancelVibrate":false,"SeenPromotionTimes":3})");
  // Every option is moved off its default first; otherwise the last check would also pass if the
  // restart put nothing in force.
  Comfort::Apply({TextSize::Larger, Look::Dark, true, true, 10, 10, true});
  std::shared_ptr<SettingsPrefs> settings = Restart();
  EXPECT_TRUE(settings->IsMuted());
  EXPECT_EQ(settings->SeenPromotionTimes(), 3);
  EXPECT_EQ(Comfort::Current(), ComfortOptions{});
}

TEST_F(ComfortSettingsTest, AValueNoVersionKnowsReadsAsTheDefaultWithOneLogLine) {
  Store().Write("Settings", R"({"IsMuted":false,"Comfort":{"TextSize":"huge","Look":"sepia","ReducedMotion":true,)"
                          R"("MusicVolume":250,"EffectsVolume":40}})");
  LogCapture log;
  Restart();
  EXPECT_EQ(Comfort::Current().textSize, TextSize::Normal);
  EXPECT_EQ(Comfort::Current().look, Look::Light);
  // 250 reads as 100, which is also the volume in force when nobody has chosen one.
  EXPECT_EQ(Comfort::Current().musicVolume, 100);
  EXPECT_TRUE(Comfort::Current().reducedMotion);  // what it knows it keeps
  EXPECT_EQ(Comfort::Current().effectsVolume, 40);
  EXPECT_EQ(LinesWith(log, "\"huge\""), 1);
  EXPECT_EQ(LinesWith(log, "\"sepia\""), 1);
  EXPECT_EQ(LinesWith(log, "250"), 1);

  // The second half tries unknown values in the presets. The test leaves the stored record alone,
  // so the look "contrast" also shows that an unknown stored look does not hide a valid preset.
  Comfort::Apply({});
  Presets(R"({"textSize":"giant","look":"contrast","reducedMotion":"yes"})");
  Restart();
  EXPECT_EQ(Comfort::Current().textSize, TextSize::Normal);
  EXPECT_EQ(Comfort::Current().look, Look::Contrast);
  EXPECT_EQ(LinesWith(log, "\"giant\""), 1);
  // The search is case-sensitive: it matches the preset's key and not "ReducedMotion" of the
  // stored record.
  EXPECT_EQ(LinesWith(log, "reducedMotion"), 1);
}

TEST_F(ComfortSettingsTest, APresetAppliesUntilThePlayerChoosesOtherwiseAndAChoiceSurvivesARestart) {
  Presets(R"({"textSize":"larger","look":"dark","colourBlindSafe":true,"reducedMotion":true})");
  Restart();
  EXPECT_EQ(Comfort::Current(), (ComfortOptions{TextSize::Larger, Look::Dark, true, true, 100, 100, false}));

  // GetComfort holds the player's own choices without the presets mixed in. If the preset's dark
  // look were copied into it here, SetComfort would store it as a choice and it would outlive the
  // presets below.
  ComfortSettings choice = CommonData::settingsPrefs->GetComfort();
  // "normal" and false equal the defaults, yet they must win over the presets "larger" and true: a
  // chosen default is not the same as no choice.
  choice.textSize = "normal";
  choice.colourBlindSafe = false;
  choice.musicVolume = 30;
  choice.leftHanded = true;
  CommonData::settingsPrefs->SetComfort(choice);
  const ComfortOptions chosen{TextSize::Normal, Look::Dark, false, true, 30, 100, true};
  EXPECT_EQ(Comfort::Current(), chosen);

  // With the defaults in force again, the chosen options can only come back through the restart.
  Comfort::Apply({});
  Restart();
  EXPECT_EQ(Comfort::Current(), chosen);
  Presets("");  // without the presets the look and motion not chosen go back to their defaults
  Restart();
  EXPECT_EQ(Comfort::Current(), (ComfortOptions{TextSize::Normal, Look::Light, false, false, 30, 100, true}));
}

TEST_F(ComfortSettingsTest, TheOptionsInForceReachTheTextScaleAndTheSoundVolumesAtOnce) {
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  ComfortSettings choice;
  choice.textSize = "large";
  // Settings keep volumes in percent and the sound player takes a fraction, so 40 becomes 0.4. An
  // effects volume of 0 is a real choice and does not fall back to 100.
  choice.musicVolume = 40;
  choice.effectsVolume = 0;
  CommonData::settingsPrefs->SetComfort(choice);
  EXPECT_FLOAT_EQ(game.runtime.TextScale(), Comfort::TextScale(TextSize::Large));
  EXPECT_FLOAT_EQ(platform::Sound::Get().MusicVolume(), 0.4f);
  EXPECT_FLOAT_EQ(platform::Sound::Get().EffectsVolume(), 0.0f);
  // Only the order of the scales is fixed here, so their values can be tuned freely.
  EXPECT_LT(Comfort::TextScale(TextSize::Normal), Comfort::TextScale(TextSize::Large));
  EXPECT_LT(Comfort::TextScale(TextSize::Large), Comfort::TextScale(TextSize::Larger));
}

}  // namespace
}  // namespace lex
