#include "puzzle/board_pending.h"

#include "platform/settings.h"

namespace lex::board_pending {

bool IsDebugMode() { return platform::Settings::Current().Bool("debugMode"); }

}  // namespace lex::board_pending
