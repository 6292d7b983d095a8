// What the social subsystem hears from the layers below it: the screen shown and the push
// token (both reported to analytics), the push rewards (a reward card each, until the
// invitation-link handler takes them over) and the hosted services connecting (where that
// handler will start). The game calls ListenToSocialNews once at start-up; calling it again
// replaces the earlier subscriptions.
#pragma once

namespace lex {

void ListenToSocialNews();

}  // namespace lex
