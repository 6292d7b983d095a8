// The sound player: named groups of sounds with variations ("Dialog" / "dialog_appear"),
// played at a volume; loops keep playing until their group is stopped. The player's own two
// volumes sit above every call's: one for music (the looping groups), one for effects.
#pragma once

#include <string>

#include "platform/facility.h"

namespace platform {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Plays `variation` of `group`, or a random variation when it is empty.
  virtual void Play(const std::string& group, const std::string& variation = "", float volume = 1) = 0;
  virtual void Stop(const std::string& group) = 0;
  virtual bool IsPlaying(const std::string& group) const = 0;
  virtual void SetMuted(bool muted) = 0;
  virtual bool IsMuted() const = 0;
  virtual void SetLogging(bool) {}
  // 0 to 1 each; sounds already playing follow at once. Muting silences both and keeps them.
  virtual void SetVolumes(float music, float effects) {
    musicVolume_ = music;
    effectsVolume_ = effects;
  }
  float MusicVolume() const { return musicVolume_; }
  float EffectsVolume() const { return effectsVolume_; }

 private:
  float musicVolume_ = 1;
  float effectsVolume_ = 1;
};

class SilentSoundPlayer : public SoundPlayer {
 public:
  void Play(const std::string&, const std::string&, float) override {}
  void Stop(const std::string&) override {}
  bool IsPlaying(const std::string&) const override { return false; }
  void SetMuted(bool muted) override { muted_ = muted; }
  bool IsMuted() const override { return muted_; }

 private:
  bool muted_ = false;
};

using Sound = Facility<SoundPlayer, SilentSoundPlayer>;

}  // namespace platform
