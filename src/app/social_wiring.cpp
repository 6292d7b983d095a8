#include "app/social_wiring.h"

#include "puzzle/level_api.h"
#include "social/social_hooks.h"

namespace lex {

void WireSocialHooks() { SocialHooks::levelLeaderboard = LevelAPI::GetLeaderboard; }

}  // namespace lex
