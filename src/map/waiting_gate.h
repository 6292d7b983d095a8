// WaitingGate: the wait after a timed level ran out (regular and VIP levels alike). The server
// time says whether the wait is over; while it is not, the host tells how long is left and
// offers to skip the rest for coins, a price that grows with the minutes left. A server time
// that cannot be had lets the player through.
#pragma once

#include <functional>
#include <string>

#include "player/time_handler.h"

namespace lex {

class WaitingGate {
 public:
  WaitingGate() = delete;

  // Asks whether `waitMinutes` have passed since the server time `lostAt`. `answered` runs
  // first when the answer comes; then `pass` when the wait is over or the time cannot be had.
  // Otherwise the host's offer: a paid skip runs `skipped`, then `pass`.
  static void Check(double lostAt, int waitMinutes, std::function<void()> answered, std::function<void()> skipped,
                    std::function<void()> pass);

  // The waiting minutes at one-based level `level`.
  static int WaitMinutes(float waitMin, int level);
  // The coins that skip a wait with `minutesLeft` whole minutes to go (at least one minute's).
  static int SkipPrice(long long minutesLeft);
  // The host's words: the wait, the time left as minutes:seconds, and the price.
  static std::string WaitText(int waitMinutes, TimeSpan left);
  // The whole minutes of a span, past the hour too, and its seconds.
  static long long WholeMinutes(TimeSpan span);
};

}  // namespace lex
