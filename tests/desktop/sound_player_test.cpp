/*
 * Checks that the sound manifest parser refuses bad input with a message, and that a player
 * without a sound device still keeps track of which groups play, so code that asks about a loop
 * gets the same answers on a silent machine.
 */
#include <gtest/gtest.h>

#include "desktop/mixer_sound_player.h"
#include "support/temp_content.h"

TEST(SoundManifest, RefusesMalformedManifests) {
  // From no JSON at all, through a wrong root and a wrong type for groups, to a group without
  // variations and a variation that is a number.
  for (const char* text : {"", "[]", R"({"groups": []})", R"({"groups": {"Button": {}}})",
                           R"({"groups": {"Button": {"variations": {"click": 3}}}})"}) {
    std::map<std::string, desktop::SoundGroup> groups;
    std::string error;
    EXPECT_FALSE(desktop::ParseSoundManifest(text, groups, error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(SoundPlayer, WithoutADeviceLoopsStillCountAsPlayingUntilStopped) {
  testing_support::TempContent content;
  content.Write("sounds/sounds.json", R"({"groups": {
      "Button": {"volume": 0.8, "variations": {"click_1": "Button/click_1.ogg"}},
      "GameLoop": {"loop": true, "variations": {"map_loop": "GameLoop/map_loop.ogg", "heaven_loop": "GameLoop/heaven_loop.ogg"}}}})");
  // Only the manifest is written, none of the sound files it names: the silent player must manage
  // without them.
  desktop::MixerSoundPlayer player({content.Path()}, false);
  ASSERT_FALSE(player.HasDevice());
  ASSERT_EQ(player.Groups().size(), 2u);
  EXPECT_FLOAT_EQ(player.Groups().at("Button").volume, 0.8f);
  EXPECT_TRUE(player.Groups().at("GameLoop").loop);
  player.Play("Button");
  EXPECT_FALSE(player.IsPlaying("Button")) << "a one-shot is over at once when silent";
  // An unknown variation starts nothing, even in a looping group.
  player.Play("GameLoop", "no_such_variation");
  EXPECT_FALSE(player.IsPlaying("GameLoop"));
  player.Play("GameLoop", "map_loop", 0.4f);
  EXPECT_TRUE(player.IsPlaying("GameLoop"));
  player.Stop("GameLoop");
  EXPECT_FALSE(player.IsPlaying("GameLoop"));
  player.SetMuted(true);
  EXPECT_TRUE(player.IsMuted());
}
