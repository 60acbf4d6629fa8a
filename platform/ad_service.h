// The advertising network as the game sees it.
#pragma once

#include <span>
#include <string_view>

namespace outpost {

class Component;

enum class BannerSize { kStandard };
enum class BannerPosition { kTop };

/// Banner, interstitial and rewarded-video ads, with two notifications delivered between frames.
class AdService {
 public:
  virtual void Initialise(std::string_view app_key, std::span<const std::string_view> units) = 0;
  virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
  virtual void LoadInterstitial() = 0;
  /// Shows the loaded interstitial; without one, nothing happens.
  virtual void ShowInterstitial() = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo() = 0;
  /// True when the app is paused, false when it resumes.
  virtual void SetPaused(bool paused) = 0;
  /// A handler is a component's operation; adding one already added changes nothing.
  virtual void AddInterstitialOpenedHandler(Component& target, std::string_view operation) = 0;
  virtual void AddRewardedVideoEndedHandler(Component& target, std::string_view operation) = 0;

 protected:
  ~AdService() = default;
};

}  // namespace outpost
