// Debug hooks of the social code (docs/script-format.md): "handle_link URL" hands a link to the
// game as the platform would.
#pragma once

namespace lex {

void RegisterSocialDebugHooks();

}  // namespace lex
