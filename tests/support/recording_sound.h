#pragma once
// A sound player for tests that keeps the group of every sound played, in order.
#include <string>
#include <vector>

#include "platform/sound_player.h"

namespace testing_support {

class RecordingSound : public platform::SoundPlayer {
 public:
  std::vector<std::string> played;
  void Play(const std::string& group, const std::string&, float) override { played.push_back(group); }
  void Stop(const std::string&) override {}
  bool IsPlaying(const std::string&) const override { return false; }
  void SetMuted(bool) override {}
  bool IsMuted() const override { return false; }
};

}  // namespace testing_support
