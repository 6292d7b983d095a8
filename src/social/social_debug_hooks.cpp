/*
 * Registers one debug command; it answers with an error text unless given exactly one argument,
 * and with an empty string after delivery.
 */
#include "social/social_debug_hooks.h"

#include <string>
#include <vector>

#include "platform/debug_hooks.h"
#include "platform/deep_links.h"

namespace lex {

void RegisterSocialDebugHooks() {
  platform::DebugHooks::Register("handle_link", [](const std::vector<std::string>& args) -> std::string {
    if (args.size() != 1) return "handle_link takes one link";
    platform::DeepLinks::Get().Deliver(args[0]);
    return "";
  });
}

}  // namespace lex
