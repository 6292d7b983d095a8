// What the social subsystem hears from the layers below it: the screen shown and the push
// token (both reported to analytics), the push rewards (the reward cards of
// DynamicLinkController), the hosted services connecting (where the invitation-link handler
// starts listening) and the server dialogs read (their automatic show). The game calls
// ListenToSocialNews once at start-up; calling it again replaces the earlier subscriptions.
#pragma once

namespace lex {

void ListenToSocialNews();

}  // namespace lex
