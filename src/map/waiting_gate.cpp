/*
 * Decides whether a player may go on after a loss and sells the rest of the wait. Check asks
 * TimeHandler, and its answer either runs pass or opens an offer built from WholeMinutes,
 * SkipPrice and WaitText. The offer's price and its text come from the same remaining span, so the
 * player pays the amount shown, even if the dialog stays open for a while.
 */
#include "map/waiting_gate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/prices.h"
#include "ui/dialog_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

int WaitingGate::WaitMinutes(float waitMin, int level) {
  return static_cast<int>(std::floor(waitMin + Prices::WAIT_TIME_MULTIPLIER * static_cast<float>(level)));
}

int WaitingGate::SkipPrice(long long minutesLeft) {
  // The lower bound of 1 keeps the last seconds of a wait, which hold zero whole minutes, from
  // being free. The product is cut down to whole coins.
  return static_cast<int>(Prices::PRICE_PER_MIN * static_cast<float>(std::max(minutesLeft, 1LL)));
}

// A wait longer than an hour counts all its minutes, not just those past the last full hour.
long long WaitingGate::WholeMinutes(TimeSpan span) {
  const TimeSpanParts parts = SplitSpan(span);
  // A span of 1 day, 2 hours and 5 minutes gives 1440 + 120 + 5 = 1565. The absolute value makes
  // the sign of the span irrelevant.
  return std::llabs(parts.days * 24 * 60 + parts.hours * 60LL + parts.minutes);
}

std::string WaitingGate::WaitText(int waitMinutes, TimeSpan left) {
  const long long minutes = WholeMinutes(left);
  const int seconds = std::abs(SplitSpan(left).seconds);
  return FormatText(TextUtils::GetLocalText("ZOREL_TIME_WAIT"),
                    {std::to_string(waitMinutes), std::to_string(minutes) + ":" + std::to_string(seconds),
                     std::to_string(SkipPrice(minutes))});
}

void WaitingGate::Check(double lostAt, int waitMinutes, std::function<void()> answered, std::function<void()> skipped,
                        std::function<void()> pass) {
  if (!TimeHandler::instance) {
    if (answered) answered();
    if (pass) pass();
    return;
  }
  TimeHandler::instance->HasTimePassed(
      lostAt, "minutes", waitMinutes,
      [waitMinutes, answered, skipped, pass](const std::string& answer, std::optional<TimeSpan> left) {
        if (answered) answered();
        // Only a "false" that comes with a remaining span holds the player back; any other answer
        // lets them through.
        if (answer != "false" || !left) {
          if (pass) pass();
          return;
        }
        const int price = SkipPrice(WholeMinutes(*left));
        DialogController* dialogs = DialogController::instance.get();
        if (!dialogs) return;
        dialogs->OpenZorelDialog(
            "", true,
            [price, skipped, pass] {
              // A failed purchase runs neither callback, so the wait stays as it was.
              if (!Prices::BuyProduct(static_cast<float>(price), true)) return;
              if (skipped) skipped();
              if (pass) pass();
            },
            [] {}, WaitText(waitMinutes, *left), false, TextUtils::GetLocalText("PURCHASE"),
            TextUtils::GetLocalText("CANCEL"));
      });
}

}  // namespace lex
