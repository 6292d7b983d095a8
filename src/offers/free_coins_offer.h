// FreeCoinsOffer: what a purchase that finds too few coins leads to. The promotion dialog
// offers VIDEO_PROMOTION coins for watching a rewarded advert; the reward credits them with
// the coin fly-in, shows the gain once more and reports the watched video. AdsController opens
// the offer whenever Prices::coinsShort is raised.
#pragma once

namespace lex {

class FreeCoinsOffer {
 public:
  FreeCoinsOffer() = delete;

  static void Open();
  // The reward of the offer's advert.
  static void Reward();
};

}  // namespace lex
