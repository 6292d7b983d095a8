// MessagesAPI: the operators' messages ("Messages") and their replies to the player's reports
// ("UserMessages" / userId), each shown once per device in a general dialog and then
// remembered under "Messages_<id>" (reply ids start far above the others, so they never meet).
#pragma once

#include <string>
#include <vector>

#include "engine/task.h"

namespace lex {

class Message;

class MessagesAPI {
 public:
  MessagesAPI() = delete;
  static constexpr const char* key = "Messages";

  // Shows the new messages meant for this device, those for everyone first; answers the ones
  // shown, in list order.
  static engine::Task<std::vector<Message>> GetMessages();
  static std::string GetKey(int messageId);
  static bool IsExistOnPrefs(int messageId);
  // Whether a message is meant for this device: its platforms (when named) must include the
  // device's operating system; a named version alone decides when there is one.
  static bool IsEligible(const Message& message, const std::string& osDescription, const std::string& appVersion);
};

}  // namespace lex
