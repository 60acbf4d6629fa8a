// The advertising network behind AdService: for now it records every call the game makes, keeps
// the handlers and delivers notifications when told to.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_service.h"

namespace outpost::engine {

enum class AdNotification { kInterstitialOpened, kRewardedVideoEnded };

struct AdCall {
  double time;
  std::string call;  // "initialise 1a2b3c4d5 rewardedvideo,interstitial,offerwall,banner"
};

class AdNetwork final : public AdService {
 public:
  static constexpr std::size_t kCallLimit = 256;

  /// `now` gives the game time of a call; `invoke` runs a handler's operation.
  AdNetwork(std::function<double()> now,
            std::function<void(Component&, std::string_view)> invoke)
      : now_(std::move(now)), invoke_(std::move(invoke)) {}

  void Initialise(std::string_view app_key, std::span<const std::string_view> units) override;
  void LoadBanner(BannerSize size, BannerPosition position) override;
  void LoadInterstitial() override;
  void ShowInterstitial() override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo() override;
  void SetPaused(bool paused) override;
  void AddInterstitialOpenedHandler(Component& target, std::string_view operation) override;
  void AddRewardedVideoEndedHandler(Component& target, std::string_view operation) override;

  /// Calls every handler of the notification once.
  void Deliver(AdNotification notification);

  /// The most recent calls, oldest first.
  const std::deque<AdCall>& calls() const { return calls_; }
  void set_rewarded_available(bool available) { rewarded_available_ = available; }

 private:
  struct Handler {
    Component* target;
    std::string operation;
  };
  void Record(std::string call);
  static void Add(std::vector<Handler>& handlers, Component& target, std::string_view operation);

  std::function<double()> now_;
  std::function<void(Component&, std::string_view)> invoke_;
  std::deque<AdCall> calls_;
  std::vector<Handler> opened_handlers_;
  std::vector<Handler> ended_handlers_;
  bool rewarded_available_ = true;
};

}  // namespace outpost::engine
