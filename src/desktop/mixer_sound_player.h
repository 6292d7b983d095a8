// The sound player on SDL_mixer. Groups, their variations (sound files under Sounds/ of the
// content folders), volumes and looping come from the manifest sounds/sounds.json:
//   {"groups": {"Dialog": {"volume": 0.7, "loop": false,
//                          "variations": {"dialog_appear": "Dialog/dialog_appear.ogg", ...}}}}
// Without an audio device (or when asked for none) the player stays silent, logs that once,
// and still answers IsPlaying for loops that were started and not stopped.
#pragma once

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound_player.h"

struct Mix_Chunk;

namespace desktop {

struct SoundGroup {
  float volume = 1;
  bool loop = false;
  std::vector<std::pair<std::string, std::string>> variations;  // name, file under Sounds/
};

// The manifest's groups; false and `error` when it is not one.
bool ParseSoundManifest(const std::string& text, std::map<std::string, SoundGroup>& groups, std::string& error);

class MixerSoundPlayer : public platform::SoundPlayer {
 public:
  // Reads the manifest from the first content folder that has one; sound files are looked up
  // under Sounds/ of the folders in order.
  MixerSoundPlayer(std::vector<std::string> contentFolders, bool openDevice);
  ~MixerSoundPlayer() override;
  MixerSoundPlayer(const MixerSoundPlayer&) = delete;
  MixerSoundPlayer& operator=(const MixerSoundPlayer&) = delete;

  void Play(const std::string& group, const std::string& variation = "", float volume = 1) override;
  void Stop(const std::string& group) override;
  bool IsPlaying(const std::string& group) const override;
  void SetMuted(bool muted) override;
  bool IsMuted() const override { return muted_; }
  void SetLogging(bool on) override { logging_ = on; }
  void SetVolumes(float music, float effects) override;

  bool HasDevice() const { return device_; }
  // The sounds asked for since the last call, oldest first, as "Group/variation"; kept while
  // debug logging is on, which also writes each to the log.
  std::vector<std::string> TakePlayed() { return std::exchange(played_, {}); }
  const std::map<std::string, SoundGroup>& Groups() const { return groups_; }

 private:
  // The variation to play (its name and file), or nullptr.
  const std::pair<std::string, std::string>* ChooseVariation(const SoundGroup& group, const std::string& groupName,
                                                             const std::string& variation);
  Mix_Chunk* Load(const std::string& file);
  void Warn(const std::string& message);

  std::string Resolve(const std::string& relative) const;
  // Sets a channel's mixer volume from its sound's level, the music or effects volume and mute.
  void LevelChannel(int channel);

  std::vector<std::string> played_;
  std::vector<std::string> folders_;
  std::map<std::string, SoundGroup> groups_;
  std::map<std::string, Mix_Chunk*> chunks_;      // by file; null when it could not be read
  std::vector<std::string> channelGroup_;         // the group each mixer channel last played
  std::vector<float> channelVolume_;             // the group's volume times the call's
  std::vector<bool> channelIsMusic_;
  std::set<std::string> silentLoops_;             // loops "playing" without a device
  std::set<std::string> warned_;
  std::mt19937 random_{std::random_device{}()};
  bool device_ = false;
  bool muted_ = false;
  bool logging_ = true;
};

}  // namespace desktop
