#include "engine/ads/ad_network.h"

#include <algorithm>

namespace outpost::engine {

void AdNetwork::Record(std::string call) {
  if (calls_.size() == kCallLimit) calls_.pop_front();
  calls_.push_back({now_(), std::move(call)});
}

void AdNetwork::Initialise(std::string_view app_key, std::span<const std::string_view> units) {
  std::string call = "initialise ";
  call += app_key;
  for (std::size_t i = 0; i < units.size(); ++i) {
    call += i == 0 ? " " : ",";
    call += units[i];
  }
  Record(std::move(call));
}

void AdNetwork::LoadBanner(BannerSize, BannerPosition) { Record("load-banner standard top"); }
void AdNetwork::LoadInterstitial() { Record("load-interstitial"); }
void AdNetwork::ShowInterstitial() { Record("show-interstitial"); }

bool AdNetwork::IsRewardedVideoAvailable() {
  Record(rewarded_available_ ? "rewarded-available true" : "rewarded-available false");
  return rewarded_available_;
}

void AdNetwork::ShowRewardedVideo() { Record("show-rewarded"); }
void AdNetwork::SetPaused(bool paused) { Record(paused ? "pause true" : "pause false"); }

void AdNetwork::Add(std::vector<Handler>& handlers, Component& target,
                    std::string_view operation) {
  bool known = std::any_of(handlers.begin(), handlers.end(), [&](const Handler& h) {
    return h.target == &target && h.operation == operation;
  });
  if (!known) handlers.push_back({&target, std::string(operation)});
}

void AdNetwork::AddInterstitialOpenedHandler(Component& target, std::string_view operation) {
  Add(opened_handlers_, target, operation);
}

void AdNetwork::AddRewardedVideoEndedHandler(Component& target, std::string_view operation) {
  Add(ended_handlers_, target, operation);
}

void AdNetwork::Deliver(AdNotification notification) {
  // A copy: a handler may register further handlers.
  std::vector<Handler> handlers = notification == AdNotification::kInterstitialOpened
                                      ? opened_handlers_
                                      : ended_handlers_;
  for (const Handler& h : handlers) invoke_(*h.target, h.operation);
}

}  // namespace outpost::engine
