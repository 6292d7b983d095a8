// PushChannel: the push messages of this device. Once a player is signed in it registers the
// device, listens to the device's message stream (opened again 30 s after it closes) and hands
// each message to the main thread, where the reward keys are read in their written order and
// raised as events: "coinsreward" (coins) and "spinsreward" (whole spins); a value that is not
// such a number is logged and skipped. The registration's token is raised too. Nothing here
// shows anything: the social subsystem turns the rewards into reward cards.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/step.h"

namespace platform {
class EventStream;
}

namespace lex {

class PushChannel {
 public:
  using MessageData = std::vector<std::pair<std::string, std::string>>;

  static inline engine::Event<const std::string&> tokenReceived;
  static inline engine::Event<float> coinsRewardReceived;
  static inline engine::Event<int> spinsRewardReceived;

  // Registers and listens, forever: a step of the component that owns the channel.
  engine::Step ListenIE();
  // A message's data in its written order; read on the main thread at its next frame.
  static void Deliver(MessageData data);

 private:
  static void Read(const MessageData& data);

  std::shared_ptr<platform::EventStream> stream_;
  std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
};

}  // namespace lex
