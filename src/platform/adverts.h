// The advertising interface any advertising kit can fill: ready checks, showing rewarded and
// interstitial adverts, the rewarded completion event (which may arrive on another thread) and
// the optional test suite.
#pragma once

#include <functional>
#include <string>

#include "platform/facility.h"

namespace platform {

class AdvertProvider {
 public:
  virtual ~AdvertProvider() = default;
  virtual bool IsRewardedReady() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowRewarded() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void OpenTestSuite() {}
  // Set by the game; called from any thread when a rewarded advert was watched to its end.
  std::function<void(const std::string& network, const std::string& placement)> onRewardedCompleted;
  std::function<void()> onTestSuiteDismissed;
};

// Never has an advert ready; the default until a provider is installed.
class NoAdverts : public AdvertProvider {
 public:
  bool IsRewardedReady() override { return false; }
  bool IsInterstitialReady() override { return false; }
  void ShowRewarded() override {}
  void ShowInterstitial() override {}
};

using Adverts = Facility<AdvertProvider, NoAdverts>;

}  // namespace platform
