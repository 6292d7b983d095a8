// Debug hooks of the screens and dialogs, for scripts that look at every screen and template.
#pragma once

namespace lex {

// "open_screen AuthCanvas|BoardCanvas|Maps|FortuneArea"; "show_dialog general|zorel|success|loading|promotion".
void RegisterAppDebugHooks();

}  // namespace lex
